#include <gtest/gtest.h>

#include "assets/Assets.h"
#include "panels/DragPanel.h"
#include "panels/FaceplateArt.h"
#include "lookandfeel/Painting.h"

namespace
{
// A plate and the rack's frame around it.
const juce::Rectangle<int> kArea { -4, -4, 198, 608 };
} // namespace

// The copied inside and blended rim give the very pixels of blending the whole plate, for
// every module's art, at whole display scales and at a fractional one (blended whole),
// painted whole or through what a frame repaints.
TEST (FaceplateArt, DrawsThePixelsOfOneBlendedDraw)
{
    ui::Assets assets;
    juce::RectangleList<int> opaque;
    const juce::Rectangle<int> bounds (0, 0, 190, 600);
    opaque.add (bounds.reduced (DragPanel::kFaceplateCorner, DragPanel::kFaceplateEdge));
    opaque.add (bounds.reduced (DragPanel::kFaceplateEdge, DragPanel::kFaceplateCorner));

    // What a frame repaints: a display's area inside the plate, a corner, a strip across it
    // (spread wide); a needle's old and new places by the plate's edge (compact).
    juce::RectangleList<int> repaint ({ 47, 81, 52, 49 });
    repaint.add ({ -3, 590, 20, 14 });
    repaint.add ({ -2, 300, 194, 3 });
    juce::RectangleList<int> needle ({ -2, 60, 40, 50 });
    needle.add ({ 20, 90, 60, 30 });

    for (const auto* prefix : { "sat", "fet", "opto", "width" })
    {
        const auto index = assets.indexOf (juce::String (prefix) + ".faceplate");
        ASSERT_GE (index, 0) << prefix;
        ui::FaceplateArt art (assets, index);
        for (const auto scale : { 1.0f, 2.0f, 1.5f, 1.0f })
            for (const auto& clip : { juce::RectangleList<int> (kArea), repaint, needle })
            {
                const auto blended = lnftest::paintOverBackdrop (scale, kArea, [&] (juce::Graphics& g) {
                    g.reduceClipRegion (clip);
                    assets.draw (g, index, {});
                });
                const auto split = lnftest::paintOverBackdrop (scale, kArea, [&] (juce::Graphics& g) {
                    g.reduceClipRegion (clip);
                    art.draw (g, opaque);
                });
                EXPECT_EQ (lnftest::worstChannelDifference (blended, split), 0)
                    << prefix << " at scale " << scale << " through " << clip.getBounds().toString();
            }
    }
}

TEST (FaceplateArt, MissingArtDrawsNothing)
{
    ui::Assets assets;
    ui::FaceplateArt art (assets, -1);
    const auto before = lnftest::paintOverBackdrop (1.0f, kArea, [] (juce::Graphics&) {});
    const auto after = lnftest::paintOverBackdrop (1.0f, kArea, [&] (juce::Graphics& g) { art.draw (g, { juce::Rectangle<int> (0, 0, 190, 600) }); });
    EXPECT_EQ (lnftest::worstChannelDifference (before, after), 0);
}
