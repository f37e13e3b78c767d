#include "processor/PluginProcessor.h"

// Until the stage's own processing exists its wet signal is its dry signal; the frame
// still runs so that bypass ramps and lift fades move as they will.
void DualCompProcessor::processSaturation (juce::AudioBuffer<float>& buffer)
{
    auto& frame = stageFrames[kSaturationStage];
    const int numSamples = buffer.getNumSamples();
    if (frame.enter (isOn (raw.satBypass), false, numSamples) != dsp::StageFrame::Entry::process)
        return;
    for (int i = 0; i < numSamples; ++i)
        frame.nextMix();
}
