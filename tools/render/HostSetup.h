#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class DualCompProcessor;

// What a host does to a processor before playing: choose the buses, restore a state.
namespace render
{
// Main bus mono or stereo, input like output; the sidechain bus disabled (0 channels),
// mono or stereo. Must come before prepareToPlay.
juce::Result configureBuses (DualCompProcessor& processor, int mainChannels, int keyChannels);

// Reads a state file and checks that it holds a Halcyra state blob.
juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& blob);
} // namespace render
