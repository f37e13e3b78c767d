#include "processor/PluginProcessor.h"

void DualCompProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty ("preset", currentPresetIndex.load(), nullptr);
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void DualCompProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("Parameters"))
        return;

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
    currentPresetIndex.store (juce::jlimit (0, 9, xml->getIntAttribute ("preset", 0)));
    routingSnapRequested.store (true);
    liftedStage.store (-1);
}
