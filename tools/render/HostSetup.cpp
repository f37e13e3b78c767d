/*
 * Prepares what a host settles before playback: the channel layout and a saved state.
 * configureBuses changes the processor it is given, while readStateFile only loads and checks
 * bytes, leaving it to the caller to restore them.
 */
#include "HostSetup.h"

#include "StagedFile.h"
#include "processor/PluginProcessor.h"
#include "processor/state/StateBlob.h"

namespace render
{
namespace
{
juce::AudioChannelSet channelSet (int channels)
{
    if (channels <= 0)
        return juce::AudioChannelSet::disabled();
    return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

// The element the processor saves its parameters under.
constexpr const char* kStateElement = "Parameters";
} // namespace

// Bus order is part of the contract: the main input goes in first and the sidechain second. With 2
// and 0 the layout is stereo in, stereo out and a disabled second input.
juce::Result configureBuses (DualCompProcessor& processor, int mainChannels, int keyChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet (mainChannels));
    layout.outputBuses.add (channelSet (mainChannels));
    layout.inputBuses.add (channelSet (keyChannels));
    if (! processor.setBusesLayout (layout))
        return juce::Result::fail ("the processor refused " + std::to_string (mainChannels) + " main and "
                                   + std::to_string (keyChannels) + " sidechain channels");
    return juce::Result::ok();
}

juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& blob)
{
    const auto name = "--state-in " + describe (file);
    // Tested first because existsAsFile is also false for a folder, which would then be reported
    // as missing.
    if (file.isDirectory())
        return juce::Result::fail (name + " is a folder");
    if (! file.existsAsFile())
        return juce::Result::fail (name + " does not exist");

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return juce::Result::fail ("cannot read " + name + ": " + stream.getStatus().getErrorMessage().toStdString());
    // readIntoMemoryBlock appends, so old contents must be cleared first. The block stays filled
    // even if the check below fails; use it only when the result is ok.
    blob.reset();
    stream.readIntoMemoryBlock (blob);

    // The processor's own reading, so that a file it would ignore is refused here.
    const auto xml = state::parseStateXml (blob.getData(), (int) blob.getSize());
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (kStateElement))
        return juce::Result::fail (name + " is not a Halcyra state file");
    return juce::Result::ok();
}
} // namespace render
