#pragma once

#include <cstddef>

#include <juce_graphics/juce_graphics.h>

// The compiled-in artwork, reached by original file name only.
namespace ui
{
// The text of the embedded "manifest.json", empty when there is none.
juce::String embeddedManifestText();

// Decodes the embedded image of that file name; null when absent or undecodable.
juce::Image embeddedImage (const juce::String& file);

// Decodes PNG, JPEG or GIF bytes; four bytes or fewer cannot be an image.
juce::Image decodeImageData (const void* data, size_t size);

// Original file names of everything that is embedded, in resource order.
juce::StringArray embeddedFileNames();
} // namespace ui
