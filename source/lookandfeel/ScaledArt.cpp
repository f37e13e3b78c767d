/*
 * Copies resized art from a short list of ready images, adding one through assets.draw when an
 * index, art scale and device scale are first seen together. Entries are not refreshed, so the art
 * behind an index must stay the same for this object's lifetime. Art at its own size, or an index
 * with no asset, bypasses the list.
 */
#include "lookandfeel/ScaledArt.h"

#include <algorithm>
#include <cmath>

namespace ui
{
ScaledArt::ScaledArt (const Assets& artwork) : assets (artwork) {}

void ScaledArt::draw (juce::Graphics& g, int index, float scale)
{
    const auto* asset = assets.info (index);
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (asset == nullptr || scale == 1.0f || ! (physical >= 1.0f) || physical != std::round (physical))
    {
        assets.draw (g, index, {}, scale);
        return;
    }

    auto found = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) {
        return e.index == index && e.scale == scale && e.physical == physical;
    });
    if (found == entries.end())
    {
        // Drops the image made first, however recently it was used.
        if (entries.size() >= kMaxEntries)
            entries.erase (entries.begin());

        // Drawn at whole points, so the image starts on a device pixel as the art does.
        const auto left = std::floor (snapToDevicePixels ((float) asset->x * scale, physical));
        const auto top = std::floor (snapToDevicePixels ((float) asset->y * scale, physical));
        // Measured from the rounded left edge and rounded up, so the right edge is not cut off.
        // Art at x 10, 50 wide, at scale 1.5 runs from 15 to 90: 75 points, or 150 pixels at
        // device scale 2.
        const auto w = (int) std::ceil (((float) asset->x + (float) asset->w) * scale - left);
        const auto h = (int) std::ceil (((float) asset->y + (float) asset->h) * scale - top);
        juce::Image image (juce::Image::ARGB, juce::jmax (1, w * (int) physical), juce::jmax (1, h * (int) physical), true);
        {
            juce::Graphics ig (image);
            ig.addTransform (juce::AffineTransform::translation (-left, -top).scaled (physical));
            assets.draw (ig, index, {}, scale);
        }
        entries.push_back ({ index, scale, physical, { left, top, (float) w, (float) h }, image });
        found = entries.end() - 1;
    }

    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.drawImage (found->image, found->target, juce::RectanglePlacement::stretchToFit);
}
} // namespace ui
