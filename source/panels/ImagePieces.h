#pragma once

#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// Parts of an image drawn through windows onto its pixels, one per rectangle of an area,
// where the image's pixels map one to one onto the device's: the same pixels as drawing
// the image clipped to the area, without clipping, which the renderer pays for on every
// line of the image.
class ImagePieces
{
public:
    // The image covers the logical rectangle at origin, scale device pixels a point; area
    // is in logical coordinates and is clipped to the image.
    void cut (const juce::Image& image, juce::Point<int> origin, int scale, const juce::RectangleList<int>& area);
    void clear() noexcept { pieces.clear(); }
    void draw (juce::Graphics& g) const;

private:
    struct Piece
    {
        juce::Image window;
        juce::Rectangle<int> target;
    };
    std::vector<Piece> pieces;
};

// True when an image drawn over w x h points at the context's scale has one pixel per
// device pixel: a whole scale, and the image that many times the size.
bool mapsOneToOne (const juce::Image& image, int w, int h, float physicalScale) noexcept;
} // namespace ui
