#include "processor/PluginProcessor.h"

void DualCompProcessor::startOutputSection()
{
}

void DualCompProcessor::measureInputAndCopyDry (juce::AudioBuffer<float>&)
{
}

void DualCompProcessor::finishOutputSection (juce::AudioBuffer<float>&)
{
}
