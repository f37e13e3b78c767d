/*
 * Applies a factory preset to the parameters and tells whether their current values still match
 * it. Both methods skip the same preset-independent parameters and take the expected value from
 * the same helper, so loading and comparing cannot drift apart. The preset's order is handled
 * after the value loop in both, as an encoded index.
 */
#include "processor/PluginProcessor.h"

#include "presets/FactoryPresets.h"

#include <cmath>

namespace
{
constexpr float kModifiedTolerance = 0.001f; // in each parameter's own units

bool isPresetDependent (const juce::RangedAudioParameter& parameter)
{
    return ! presets::isPresetIndependent (parameter.getParameterID().toRawUTF8());
}

// Normalised value a preset gives a parameter: its listed value, else the default.
float presetTarget (const presets::FactoryPreset& preset, const juce::RangedAudioParameter& parameter)
{
    if (const auto* listed = presets::findValue (preset, parameter.getParameterID().toRawUTF8()))
        return parameter.convertTo0to1 (listed->value);
    return parameter.getDefaultValue();
}

void setInsideGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    // The begin and end calls bracket the change, so that a host sees one finished edit per
    // parameter.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace

void DualCompProcessor::loadFactoryPreset (int index)
{
    if (index < 0 || index >= presets::kNumFactoryPresets)
        return;

    // Stored first, so that a listener reacting to the changes below already sees it.
    currentPresetIndex.store (index);
    const auto& preset = presets::factory[(size_t) index];

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (isPresetDependent (*ranged))
                setInsideGesture (*ranged, presetTarget (preset, *ranged));

    // The order goes last; the pipeline dips the audio while it switches.
    if (auto* routingParameter = parameters.getParameter (ParamID::ROUTING_STATE))
        setInsideGesture (*routingParameter, routingParameter->convertTo0to1 ((float) dsp::encodeRouting (preset.order)));
}

bool DualCompProcessor::isFactoryPresetModified() const
{
    // The clamp keeps the array access in range whatever the stored index holds.
    const int index = juce::jlimit (0, presets::kNumFactoryPresets - 1, currentPresetIndex.load());
    const auto& preset = presets::factory[(size_t) index];

    for (auto* parameter : getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || ! isPresetDependent (*ranged))
            continue;

        // Both sides take the same conversion from normalised to plain units, so rounding in it
        // affects them alike. With a target of 2.0, a current 2.0005 counts as unmodified and
        // 2.002 as modified.
        const float current = ranged->convertFrom0to1 (ranged->getValue());
        const float expected = ranged->convertFrom0to1 (presetTarget (preset, *ranged));
        if (std::abs (current - expected) > kModifiedTolerance)
            return true;
    }

    return dsp::encodeRouting (preset.order) != dsp::routingIndexFromRaw (valueOf (raw.routingState));
}
