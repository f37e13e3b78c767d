#pragma once

#include <vector>

#include "assets/Assets.h"

namespace ui
{
// Art drawn at a size other than its own is resampled on every paint. This keeps each such
// drawing as an image at the device scale, made the first time it is asked for, and copies
// it afterwards. At a fractional device scale it draws directly.
class ScaledArt
{
public:
    explicit ScaledArt (const Assets& assets);

    // Draws what assets.draw (g, index, {}, scale) draws.
    void draw (juce::Graphics& g, int index, float scale);

    static constexpr size_t kMaxEntries = 16;

private:
    struct Entry
    {
        int index;
        float scale, physical;
        juce::Rectangle<float> target; // the image's logical bounds
        juce::Image image;
    };

    const Assets& assets;
    std::vector<Entry> entries;
};
} // namespace ui
