#pragma once

#include <unordered_map>
#include <vector>

#include "assets/AssetInfo.h"

namespace ui
{
// The parsed manifest: the accepted entries in file order (an asset's index is its
// position), a name lookup in which the first entry of a name wins, and the VU geometry.
struct Manifest
{
    std::vector<AssetInfo> assets;
    std::unordered_map<juce::String, int> indexByName;
    VuGeometry vu;

    // Never fails: text that is not a manifest gives an empty one.
    static Manifest parse (const juce::String& jsonText);

    int indexOf (const juce::String& name) const;
};
} // namespace ui
