#pragma once

#include "ArtworkTable.h"

namespace art
{
// Paints one asset: frames stacked vertically at the stored density, frame 0 on top.
juce::Image renderEntry (const Entry& entry);

// manifest.json for the table, exactly as the skin reads it.
juce::String manifestJson (const std::vector<Entry>& table);

// Writes every PNG and manifest.json into the folder; false on any write failure.
bool writeArtwork (const juce::File& folder);

// Every asset of a folder on one sheet, with a rack preview, written as PNG.
bool writeContactSheet (const juce::File& artworkFolder, const juce::File& sheet);
} // namespace art
