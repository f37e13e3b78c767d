/*
 * Runs the saturation stage in place, passing the scope it writes to.
 */
#include "processor/PluginProcessor.h"

void DualCompProcessor::processSaturation (juce::AudioBuffer<float>& buffer)
{
    saturation.process (buffer, stageFrames[kSaturationStage],
                        { valueOf (raw.drive), isOn (raw.satType), isOn (raw.satBypass) }, satScope);
}
