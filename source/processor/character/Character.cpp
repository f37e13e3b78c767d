#include "processor/PluginProcessor.h"

void DualCompProcessor::processCharacter (juce::AudioBuffer<float>&)
{
}
