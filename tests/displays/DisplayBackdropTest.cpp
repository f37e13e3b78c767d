// A phosphor display whose module's faceplate covers it turns opaque and draws that
// faceplate and its bezel itself, from a cached picture at one device pixel per unit and
// painted afresh at other densities. The editor must look exactly as it did when the
// framework painted the module under a transparent display: dimmed or not, moved, at
// scale 1 and 2.

#include <gtest/gtest.h>

#include "editor/DualCompEditor.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "support/EditorKit.h"
#include "support/Pixels.h"
#include "support/RingSignal.h"

namespace
{
juce::Image paintWhole (DualCompEditor& editor, int scale)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth() * scale, editor.getHeight() * scale, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    editor.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST (DisplayBackdrop, DisplaysThatDrawWhatLiesBeneathThemShowWhatTheFrameworkPaintedThere)
{
    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        DualCompProcessor p;
        p.prepareToPlay (48000.0, 256);
        DualCompEditor editor (p);
        auto& scope = editor.getSaturationPanel().getScope();
        auto& pre = editor.getPreWidthPanel().getImager();
        auto& post = editor.getPostWidthPanel().getImager();

        // Traces on all three; the post-width module bypassed, so its imager is dimmed (as
        // the saturation module is in the default state).
        test::setParameter (p, ParamID::POST_WIDTH_BYPASS, 1.0f);
        double t = 10.0;
        for (int frame = 0; frame < 20; ++frame, t += 1.0 / 60.0)
        {
            test::playIntoRings (p, frame * 800L, 800, 0.7f);
            editor.timerCallback();
            editor.vblank (t);
        }
        ASSERT_LT (post.getAlpha(), 1.0f);
        ASSERT_LT (scope.getAlpha(), 1.0f);

        // The first paint is the framework's, module under display; it finds the backdrops.
        const auto underTransparent = paintWhole (editor, scale);
        EXPECT_TRUE (pre.isOpaque());
        EXPECT_FALSE (post.isOpaque() || scope.isOpaque()) << "dimmed displays stay transparent";
        auto d = test::compareImages (paintWhole (editor, scale), underTransparent);
        EXPECT_EQ (d.pixels, 0) << "largest difference " << d.largest;

        // Back in, and both imagers moved: each must find its backdrop again at its new place.
        test::setParameter (p, ParamID::POST_WIDTH_BYPASS, 0.0f);
        editor.timerCallback();
        ASSERT_EQ (post.getAlpha(), 1.0f);
        for (auto* imager : { &pre, &post })
            imager->setTopLeftPosition (imager->getPosition() + juce::Point<int> (3, -2));
        EXPECT_FALSE (pre.isOpaque() || post.isOpaque());
        const auto moved = paintWhole (editor, scale);
        EXPECT_TRUE (pre.isOpaque() && post.isOpaque());
        d = test::compareImages (paintWhole (editor, scale), moved);
        EXPECT_EQ (d.pixels, 0) << "largest difference " << d.largest;
    }
}
