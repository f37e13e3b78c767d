#include "processor/PluginProcessor.h"

#include "presets/FactoryPresets.h"
#include "processor/state/RestoredState.h"
#include "processor/state/StateBlob.h"

void DualCompProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty (state::kPresetAttribute, currentPresetIndex.load(), nullptr);
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

// A blob that is not a complete state of ours changes nothing. Values are checked and
// clamped before the tree sees them, so no NaN or out-of-range value reaches a parameter.
void DualCompProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = state::parseStateXml (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    parameters.replaceState (state::restoredTree (*xml, parameters));
    currentPresetIndex.store (state::restoredPresetIndex (*xml, presets::kNumFactoryPresets));

    // The restored order is adopted at once, and no module stays lifted.
    routingSnapRequested.store (true);
    liftedStage.store (-1);
}
