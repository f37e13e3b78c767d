#pragma once

#include <cstddef>
#include <memory>

#include <juce_core/juce_core.h>

// The framework's binary wrapper around an XML plugin state, read defensively: a host
// may hand back anything, cut short, from another plugin or from a damaged file.
namespace state
{
inline constexpr juce::uint32 kXmlMagic = 0x21324356; // "VC2!" little-endian
inline constexpr int kHeaderBytes = 8;

// Our documents nest two deep; anything much deeper is not ours, and the framework's
// parser recurses once per level, so a hostile file could exhaust the stack.
inline constexpr int kMaxNesting = 16;

// The XML text of a blob: the stored length limited to the bytes present, up to the first
// zero byte. Empty when the blob is too short, has another magic or is not strict UTF-8
// (text::isValidUtf8).
juce::String xmlTextOf (const void* data, int sizeInBytes);

// Whether a text is one complete document whose tags nest properly: every element closed
// by its own name, attributes written name="value", no element after the root, and no
// deeper than kMaxNesting, and processing instructions (<?...?>) only before the root.
// The framework's parser is lenient about all of these: it takes
// a text cut inside the root's opening tag or inside a closing tag, mismatched closing
// names and unquoted attributes, any of which would restore a half-read state.
bool isCompleteDocument (const juce::String& text);

// The document element, or null unless the blob carries a complete document that parses.
std::unique_ptr<juce::XmlElement> parseStateXml (const void* data, int sizeInBytes);
} // namespace state
