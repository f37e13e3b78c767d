/*
 * Cuts an image into windows that share its pixels and blits each one at its own target rectangle.
 */
#include "panels/ImagePieces.h"

#include "lookandfeel/ClipBlit.h"

namespace ui
{
void ImagePieces::cut (const juce::Image& image, juce::Point<int> origin, int scale, const juce::RectangleList<int>& area)
{
    pieces.clear();
    if (scale <= 0 || image.isNull())
        return;
    auto shown = area;
    // The division turns pixels into points: a 400 pixel wide image at scale 2 covers 200 points.
    shown.clipTo (juce::Rectangle<int> (origin.x, origin.y, image.getWidth() / scale, image.getHeight() / scale));
    for (const auto& r : shown)
        pieces.push_back ({ image.getClippedImage ((r - origin) * scale), r });
}

void ImagePieces::draw (juce::Graphics& g) const
{
    for (const auto& piece : pieces)
        blitWithinClip (g, piece.window, piece.target);
}

bool mapsOneToOne (const juce::Image& image, int w, int h, float physicalScale) noexcept
{
    // A scale of 1.5 rounds to 2, which differs from it, so the answer is false.
    const auto scale = juce::roundToInt (physicalScale);
    return scale >= 1 && (float) scale == physicalScale && image.getWidth() == w * scale && image.getHeight() == h * scale;
}
} // namespace ui
