/*
 * Matches the text against the factory preset names first and reads it as a one-digit index
 * second, so a name that is itself a digit would win. index is written only on success.
 */
#include "PresetLookup.h"

#include "presets/FactoryPresets.h"

namespace render
{
juce::Result findFactoryPreset (const std::string& text, int& index)
{
    for (int i = 0; i < presets::kNumFactoryPresets; ++i)
        if (text == presets::factory[(size_t) i].name)
        {
            index = i;
            return juce::Result::ok();
        }

    // Only a single character counts as an index, so "07" and "-1" end in the error below.
    if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + presets::kNumFactoryPresets)
    {
        index = text[0] - '0';
        return juce::Result::ok();
    }

    std::string names;
    for (const auto& preset : presets::factory)
        names += (names.empty() ? "\"" : ", \"") + std::string (preset.name) + "\"";
    return juce::Result::fail ("unknown preset '" + text + "': give an index 0 to "
                               + std::to_string (presets::kNumFactoryPresets - 1) + " or one of " + names);
}
} // namespace render
