#include "processor/PluginProcessor.h"

namespace
{
void runFrameOnly (dsp::StageFrame& frame, bool bypassed, bool listening, int numSamples)
{
    if (frame.enter (bypassed, listening, numSamples) != dsp::StageFrame::Entry::process)
        return;
    for (int i = 0; i < numSamples; ++i)
        frame.nextMix();
}
} // namespace

void DualCompProcessor::processPreWidth (juce::AudioBuffer<float>& buffer)
{
    runFrameOnly (stageFrames[kPreWidthStage], isOn (raw.preWidthBypass), isOn (raw.preWidthScListen),
                  buffer.getNumSamples());
}

void DualCompProcessor::processPostWidth (juce::AudioBuffer<float>& buffer)
{
    runFrameOnly (stageFrames[kPostWidthStage], isOn (raw.postWidthBypass), isOn (raw.postWidthScListen),
                  buffer.getNumSamples());
}
