/*
 * Feeds the pre and post width stages: each call reads that stage's four raw parameters afresh and
 * hands them over with the buffer, the stage's own frames entry and its scope.
 */
#include "processor/PluginProcessor.h"

void DualCompProcessor::processPreWidth (juce::AudioBuffer<float>& buffer)
{
    preWidth.process (
        buffer, stageFrames[kPreWidthStage],
        { valueOf (raw.width), valueOf (raw.preWidthHpf), isOn (raw.preWidthBypass), isOn (raw.preWidthScListen) },
        preWidthScope);
}

void DualCompProcessor::processPostWidth (juce::AudioBuffer<float>& buffer)
{
    postWidth.process (buffer, stageFrames[kPostWidthStage],
                       { valueOf (raw.finalWidth), valueOf (raw.postWidthHpf), isOn (raw.postWidthBypass),
                         isOn (raw.postWidthScListen) },
                       postWidthScope);
}
