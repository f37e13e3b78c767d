#include "panels/FaceplateArt.h"

#include <cmath>

namespace ui
{
namespace
{
    bool sameArea (const juce::RectangleList<int>& a, const juce::RectangleList<int>& b) noexcept
    {
        if (a.getNumRectangles() != b.getNumRectangles())
            return false;
        for (int i = 0; i < a.getNumRectangles(); ++i)
            if (a.getRectangle (i) != b.getRectangle (i))
                return false;
        return true;
    }
} // namespace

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
    const auto scale = juce::roundToInt (physical);
    const auto oneToOne = (float) scale == physical && picture.getWidth() == asset->w * scale
                          && picture.getHeight() == asset->h * scale;
    if (! oneToOne)
    {
        g.drawImage (picture, target, juce::RectanglePlacement::stretchToFit);
        return;
    }

    if (cutFrom != picture || ! sameArea (cutAlong, opaqueArea))
        cut (picture, opaqueArea, { asset->x, asset->y }, scale);

    for (const auto& piece : pieces)
        g.drawImage (piece.image, piece.target, juce::RectanglePlacement::stretchToFit);
}

void FaceplateArt::cut (const juce::Image& picture, const juce::RectangleList<int>& opaqueArea,
                        juce::Point<int> origin, int scale)
{
    cutFrom = picture;
    cutAlong = opaqueArea;
    pieces.clear();

    const juce::Rectangle<int> plate (origin.x, origin.y, picture.getWidth() / scale, picture.getHeight() / scale);
    auto inside = opaqueArea;
    inside.clipTo (plate);
    auto rim = juce::RectangleList<int> (plate);
    rim.subtract (inside);

    const auto opaque = picture.convertedToFormat (juce::Image::RGB);
    const auto addPieces = [&] (const juce::RectangleList<int>& area, const juce::Image& from) {
        for (const auto& r : area)
            pieces.push_back ({ from.getClippedImage ((r - origin) * scale), r.toFloat() });
    };
    addPieces (inside, opaque);
    addPieces (rim, picture);
}
} // namespace ui
