/*
 * Draws one faceplate and keeps its cut pieces between paints. At a whole device scale draw() cuts
 * again only when the picture or the opaque area has changed, then paints the inside and the rim;
 * at other scales it stretches the picture in one blended call.
 */
#include "panels/FaceplateArt.h"

namespace ui
{
namespace
{
    // Depends on order: the same area split into other rectangles counts as different, which
    // merely costs a new cut.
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

    if (! mapsOneToOne (picture, asset->w, asset->h, physical))
    {
        const juce::Rectangle<float> target (snapToDevicePixels ((float) asset->x, physical),
                                             snapToDevicePixels ((float) asset->y, physical), (float) asset->w,
                                             (float) asset->h);
        g.drawImage (picture, target, juce::RectanglePlacement::stretchToFit);
        return;
    }

    // Images compare by the pixel data they share, not pixel by pixel, so the test stays cheap.
    if (cutFrom != picture || ! sameArea (cutAlong, opaqueArea))
    {
        cutFrom = picture;
        cutAlong = opaqueArea;
        const auto scale = juce::roundToInt (physical);
        const juce::Point<int> origin (asset->x, asset->y);
        juce::RectangleList<int> outside (juce::Rectangle<int> (origin.x, origin.y, asset->w, asset->h));
        // The rim is what the opaque area leaves over, so the two parts never overlap.
        outside.subtract (opaqueArea);
        inside.cut (picture.convertedToFormat (juce::Image::RGB), origin, scale, opaqueArea);
        rim.cut (picture, origin, scale, outside);
    }

    inside.draw (g);
    rim.draw (g);
}
} // namespace ui
