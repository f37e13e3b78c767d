#pragma once

#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>

// Turns a parsed state document into the tree the parameter tree takes, so that nothing
// a file says reaches a parameter unchecked.
namespace state
{
inline constexpr const char* kPresetAttribute = "preset";
inline constexpr const char* kParamTag = "PARAM";
inline constexpr const char* kIdAttribute = "id";
inline constexpr const char* kValueAttribute = "value";

// A number written in full: optional white space around one decimal number, "inf" or
// "nan" (the latter returned as NaN). Anything else, including trailing text and an
// exponent of more than four digits, is none.
std::optional<double> parseNumber (const juce::String& text);

// The value a parameter takes from a restored text, in its own units: a number clamped
// to the parameter's range (an infinity lands on the range's end); none for NaN or text
// that is not a number, so that the parameter keeps its current value.
std::optional<float> restoredValue (const juce::String& text, const juce::NormalisableRange<float>& range);

// The preset index a document names: its `preset` attribute clamped to 0 … numPresets − 1,
// 0 when the attribute is absent or not a number.
int restoredPresetIndex (const juce::XmlElement& document, int numPresets);

// A complete tree of the parameter tree's type with one PARAM child per parameter, in the
// order of the live tree's children.
// Each takes the value of the last direct child of the document that is a PARAM element
// (tag compared without regard to case) with its ID; a parameter the document does not
// name, or names with an unusable value, keeps its current value. Unknown IDs, other
// elements, nested elements and attributes other than id and value are dropped.
juce::ValueTree restoredTree (const juce::XmlElement& document, const juce::AudioProcessorValueTreeState& parameters);
} // namespace state
