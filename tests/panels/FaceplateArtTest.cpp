#include <gtest/gtest.h>

#include "assets/Assets.h"
#include "panels/DragPanel.h"
#include "panels/FaceplateArt.h"

namespace
{
// A backdrop with every channel varying, so a pixel blended where it should be copied,
// or drawn one pixel off, changes the result.
void paintBackdrop (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff20a040), area.getTopLeft(), juce::Colour (0xffd03010),
                                             area.getBottomRight(), false));
    g.fillRect (area);
}

juce::Image paintAt (float scale, const std::function<void (juce::Graphics&)>& drawFaceplate)
{
    const juce::Rectangle<float> area (-4.0f, -4.0f, 198.0f, 608.0f);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (area.getWidth() * scale),
                       juce::roundToInt (area.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation (4.0f, 4.0f).scaled (scale));
    paintBackdrop (g, area);
    g.setOpacity (1.0f);
    drawFaceplate (g);
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace

// The copied inside and blended rim give the very pixels of blending the whole plate, for
// every module's art, at whole display scales and at a fractional one (blended whole).
TEST (FaceplateArt, DrawsThePixelsOfOneBlendedDraw)
{
    ui::Assets assets;
    juce::RectangleList<int> opaque;
    const juce::Rectangle<int> bounds (0, 0, 190, 600);
    opaque.add (bounds.reduced (DragPanel::kFaceplateCorner, DragPanel::kFaceplateEdge));
    opaque.add (bounds.reduced (DragPanel::kFaceplateEdge, DragPanel::kFaceplateCorner));

    for (const auto* prefix : { "sat", "fet", "opto", "width" })
    {
        const auto index = assets.indexOf (juce::String (prefix) + ".faceplate");
        ASSERT_GE (index, 0) << prefix;
        ui::FaceplateArt art (assets, index);
        for (const auto scale : { 1.0f, 2.0f, 1.5f, 1.0f })
        {
            const auto blended = paintAt (scale, [&] (juce::Graphics& g) { assets.draw (g, index, {}); });
            const auto split = paintAt (scale, [&] (juce::Graphics& g) { art.draw (g, opaque); });
            EXPECT_EQ (differingPixels (blended, split), 0) << prefix << " at scale " << scale;
        }
    }
}

TEST (FaceplateArt, MissingArtDrawsNothing)
{
    ui::Assets assets;
    ui::FaceplateArt art (assets, -1);
    const auto before = paintAt (1.0f, [] (juce::Graphics&) {});
    const auto after = paintAt (1.0f, [&] (juce::Graphics& g) { art.draw (g, { juce::Rectangle<int> (0, 0, 190, 600) }); });
    EXPECT_EQ (differingPixels (before, after), 0);
}
