#include "panels/FaceplateArt.h"

#include <cmath>

namespace ui
{
FaceplateArt::FaceplateArt (const Assets& artwork, int assetIndex) : assets (artwork), index (assetIndex) {}

void FaceplateArt::draw (juce::Graphics& g, const juce::RectangleList<int>& opaqueArea)
{
    const auto* asset = assets.info (index);
    if (asset == nullptr)
        return;

    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto picture = assets.image (index, physical);
    if (picture.isNull() || g.isClipEmpty())
        return;

    const juce::Rectangle<float> target (snapToDevicePixels ((float) asset->x, physical),
                                         snapToDevicePixels ((float) asset->y, physical), (float) asset->w,
                                         (float) asset->h);

    // At a fractional scale the area's edges cut device pixels, which would be drawn twice.
    if (physical != std::round (physical))
    {
        g.drawImage (picture, target, juce::RectanglePlacement::stretchToFit);
        return;
    }

    if (copiedFrom != picture)
    {
        copiedFrom = picture;
        opaque = picture.convertedToFormat (juce::Image::RGB);
    }
    {
        juce::Graphics::ScopedSaveState inside (g);
        if (g.reduceClipRegion (opaqueArea))
            g.drawImage (opaque, target, juce::RectanglePlacement::stretchToFit);
    }

    juce::Graphics::ScopedSaveState rim (g);
    for (const auto& r : opaqueArea)
        g.excludeClipRegion (r);
    if (! g.isClipEmpty())
        g.drawImage (picture, target, juce::RectanglePlacement::stretchToFit);
}
} // namespace ui
