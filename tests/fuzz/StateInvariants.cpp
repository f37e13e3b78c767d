#include "fuzz/StateInvariants.h"

#include <cmath>

#include "processor/PluginProcessor.h"

namespace test
{
std::string checkStateBlob (DualCompProcessor& processor, const uint8_t* data, size_t size)
{
    processor.setStateInformation (data, (int) size);

    for (auto* param : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        if (ranged == nullptr)
            return "a parameter is not ranged";
        const auto& range = ranged->getNormalisableRange();
        const float value = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();
        if (! std::isfinite (value) || value < range.start || value > range.end)
            return ranged->getParameterID().toStdString() + " out of range: " + std::to_string (value);
    }
    if (processor.getCurrentPresetIndex() < 0 || processor.getCurrentPresetIndex() > 9)
        return "preset index out of range";

    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    processor.setStateInformation (first.getData(), (int) first.getSize());
    processor.getStateInformation (second);
    if (first != second)
        return "a save/restore round trip changed the state";
    return {};
}
} // namespace test
