#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

#include "assets/Assets.h"
#include "displays/RenderedVUMeter.h"
#include "displays/VuScale.h"
#include "lookandfeel/Unplugged.h"
#include "support/Pixels.h"
#include "support/PlainVuMeter.h"

namespace
{
constexpr double kFrame = 1.0 / 60.0;

// A meter over the shipped artwork, sized w x h.
struct MeterRig
{
    explicit MeterRig (int w = 340, int h = 190)
    {
        meter.setBounds (0, 0, w, h);
    }

    void settleAt (float gainReductionDb)
    {
        meter.setTargetAngle (ui::vuAngleDegrees (gainReductionDb));
        for (int i = 0; i < 180; ++i)
            meter.advance (kFrame);
    }

    juce::Image paint (float deviceScale = 1.0f)
    {
        return meter.createComponentSnapshot (meter.getLocalBounds(), true, deviceScale);
    }

    // The image pixel at distance r (manifest units) from the pivot along a needle angle,
    // pushed sideways by `across` units, for a meter painted at deviceScale.
    juce::Point<int> onNeedle (double degrees, float r, float deviceScale = 1.0f, float across = 0.0f) const
    {
        const auto& vu = store.vu();
        const auto k = (float) meter.getWidth() / 170.0f;
        const auto shift = ((float) meter.getHeight() - 95.0f * k) * 0.5f;
        const auto theta = (float) degrees * juce::MathConstants<float>::pi / 180.0f;
        const auto x = vu.pivot.x + r * std::sin (theta) + across * std::cos (theta);
        const auto y = vu.pivot.y - r * std::cos (theta) + across * std::sin (theta);
        return { (int) std::floor (x * k * deviceScale), (int) std::floor ((y * k + shift) * deviceScale) };
    }

    ui::EmbeddedAssetStore store;
    ui::Assets assets { store };
    RenderedVUMeter meter { assets, "vu.face.gr" };
};

float brightness (const juce::Image& image, juce::Point<int> p)
{
    return image.getPixelAt (p.x, p.y).getPerceivedBrightness();
}

bool isNeedleColour (juce::Colour c)
{
    // The needle is 0xff1e140c; the glass above it may lift it a little.
    return c.getRed() < 0x40 && c.getGreen() < 0x38 && c.getBlue() < 0x30;
}
} // namespace

TEST (RenderedVUMeterNeedle, StepToTenDbOfReductionLikeAClassicMovement)
{
    MeterRig rig;
    auto& meter = rig.meter;
    EXPECT_EQ (meter.getNeedleAngle(), 23.0);
    EXPECT_EQ (meter.getTargetAngle(), 23.0);
    EXPECT_EQ (meter.getNeedleVelocity(), 0.0);

    meter.setTargetAngle (ui::vuAngleDegrees (-10.0f));
    ASSERT_EQ (meter.getTargetAngle(), -30.0);

    const double step = -30.0 - 23.0;
    double time = 0.0, lowest = 23.0, ninetyPercentAt = -1.0, settledAt = -1.0;
    for (int i = 0; i < 120; ++i)
    {
        meter.advance (kFrame);
        time += kFrame;
        lowest = std::min (lowest, meter.getNeedleAngle());
        if (ninetyPercentAt < 0.0 && meter.getNeedleAngle() <= 23.0 + 0.9 * step)
            ninetyPercentAt = time;
        if (std::abs (meter.getNeedleAngle() + 30.0) > 0.01 * std::abs (step))
            settledAt = -1.0;
        else if (settledAt < 0.0)
            settledAt = time;
    }
    EXPECT_NEAR (ninetyPercentAt, 0.22, 0.015);
    EXPECT_NEAR ((lowest + 30.0) / step, 0.012, 0.001); // overshoot, as a share of the step
    EXPECT_GT (settledAt, 0.0);
    EXPECT_LT (settledAt, 0.55); // within 1 % for good after about half a second
    EXPECT_NEAR (meter.getNeedleAngle(), -30.0, 0.01);
}

TEST (RenderedVUMeterNeedle, MotionDoesNotDependOnTheFrameRate)
{
    MeterRig a, b;
    a.meter.setTargetAngle (-45.0);
    b.meter.setTargetAngle (-45.0);
    for (int i = 0; i < 16; ++i)
        a.meter.advance (1.0 / 64.0);
    b.meter.advance (0.25);
    EXPECT_NEAR (a.meter.getNeedleAngle(), b.meter.getNeedleAngle(), 1e-6);
    EXPECT_NEAR (a.meter.getNeedleVelocity(), b.meter.getNeedleVelocity(), 1e-6);
}

TEST (RenderedVUMeterNeedle, AFrameAfterALongPauseMovesAQuarterSecondAtMost)
{
    MeterRig paused, quarter;
    paused.meter.setTargetAngle (-45.0);
    quarter.meter.setTargetAngle (-45.0);
    paused.meter.advance (30.0);
    quarter.meter.advance (0.25);
    EXPECT_EQ (paused.meter.getNeedleAngle(), quarter.meter.getNeedleAngle());
    EXPECT_EQ (paused.meter.getNeedleVelocity(), quarter.meter.getNeedleVelocity());
    EXPECT_GT (paused.meter.getNeedleAngle(), -45.0); // still on its way
}

TEST (RenderedVUMeterNeedle, ElapsedTimesThatAreNotFiniteOrNotPositiveAreIgnored)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const double dt : { std::numeric_limits<double>::quiet_NaN(), inf, -inf, 0.0, -0.1 })
    {
        MeterRig rig, fresh;
        rig.meter.setTargetAngle (-20.0);
        fresh.meter.setTargetAngle (-20.0);
        rig.meter.advance (dt);
        EXPECT_EQ (rig.meter.getNeedleAngle(), 23.0) << dt;
        EXPECT_EQ (rig.meter.getNeedleVelocity(), 0.0) << dt;

        // Nothing of it was kept for later either.
        rig.meter.advance (0.0105);
        fresh.meter.advance (0.0105);
        EXPECT_EQ (rig.meter.getNeedleAngle(), fresh.meter.getNeedleAngle()) << dt;
    }

    MeterRig rig;
    rig.meter.setTargetAngle (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (rig.meter.getTargetAngle(), 23.0);
}

TEST (RenderedVUMeterNeedle, RepaintsOnPaintFramesOnlyWhenTheNeedleMoved)
{
    MeterRig rig;
    auto& meter = rig.meter;

    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE (meter.advance (kFrame)); // at rest
    EXPECT_EQ (meter.getRepaintCount(), 0);

    meter.setTargetAngle (-45.0);
    EXPECT_FALSE (meter.advance (kFrame, false)); // moving, but not a paint frame
    EXPECT_EQ (meter.getRepaintCount(), 0);
    EXPECT_TRUE (meter.advance (kFrame, true)); // the movement of both frames is shown now
    EXPECT_EQ (meter.getRepaintCount(), 1);

    // Half a millisecond moves nothing: the step waits for the rest of its time.
    EXPECT_FALSE (meter.advance (0.0005));
    EXPECT_EQ (meter.getRepaintCount(), 1);

    int repaints = 1;
    for (int i = 0; i < 180; ++i)
        repaints += meter.advance (kFrame) ? 1 : 0;
    EXPECT_EQ (meter.getRepaintCount(), repaints);
    EXPECT_GT (repaints, 20);

    // Settled to well within the threshold: a resting needle asks for nothing.
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE (meter.advance (kFrame));
    EXPECT_EQ (meter.getRepaintCount(), repaints);
}

TEST (RenderedVUMeterPaint, TheNeedlePointsAtTheZeroMarkAndAtTwentyDb)
{
#if ! HALCYRA_HAS_ARTWORK
    GTEST_SKIP() << "built without artwork";
#endif
    MeterRig idle, full;
    full.settleAt (-20.0f);
    ASSERT_NEAR (full.meter.getNeedleAngle(), -45.0, 0.01);

    const auto idleImage = idle.paint();
    const auto fullImage = full.paint();
    ASSERT_EQ (idleImage.getWidth(), 340);

    for (const float r : { 66.0f, 72.0f }) // above the cover, below the printed scale
    {
        const auto atZero = idle.onNeedle (23.0, r);
        const auto atTwenty = idle.onNeedle (-45.0, r);
        EXPECT_TRUE (isNeedleColour (idleImage.getPixelAt (atZero.x, atZero.y))) << r;
        EXPECT_TRUE (isNeedleColour (fullImage.getPixelAt (atTwenty.x, atTwenty.y))) << r;
        EXPECT_GT (brightness (fullImage, atZero), brightness (idleImage, atZero) + 0.3f) << r;
        EXPECT_GT (brightness (idleImage, atTwenty), brightness (fullImage, atTwenty) + 0.3f) << r;
    }

    // Below the cover's arc the needle is hidden.
    const auto underCover = idle.onNeedle (23.0, 35.0f);
    EXPECT_EQ (idleImage.getPixelAt (underCover.x, underCover.y), fullImage.getPixelAt (underCover.x, underCover.y));
}

TEST (RenderedVUMeterPaint, AnUnpluggedMeterIsDimmedWithItsNeedleAtRest)
{
#if ! HALCYRA_HAS_ARTWORK
    GTEST_SKIP() << "built without artwork";
#endif
    juce::Component module;
    MeterRig plugged, atZero, atTwenty;
    atTwenty.settleAt (-20.0f);
    for (auto* rig : { &atZero, &atTwenty })
        module.addAndMakeVisible (rig->meter);

    const auto pluggedImage = plugged.paint();
    juce::Image zeroImage, twentyImage;
    {
        ui::ScopedUnplugged lifted (module);
        zeroImage = atZero.paint();
        twentyImage = atTwenty.paint();
    }
    EXPECT_FALSE (ui::isUnplugged (atZero.meter));

    // Where the needle would be does not matter while unplugged.
    for (int y = 0; y < zeroImage.getHeight(); y += 3)
        for (int x = 0; x < zeroImage.getWidth(); x += 3)
            ASSERT_EQ (zeroImage.getPixelAt (x, y), twentyImage.getPixelAt (x, y)) << x << ", " << y;

    // It rests at -47 degrees: darker than the face on either side of it.
    for (const float r : { 70.0f, 72.0f })
    {
        const auto needle = brightness (zeroImage, atZero.onNeedle (-47.0, r));
        EXPECT_LT (needle + 0.08f, brightness (zeroImage, atZero.onNeedle (-47.0, r, 1.0f, -3.0f))) << r;
        EXPECT_LT (needle + 0.08f, brightness (zeroImage, atZero.onNeedle (-47.0, r, 1.0f, 4.0f))) << r;
    }

    // The face goes dark; the housing around it is left as it is.
    const juce::Point<int> faceSpot { 2 * 40, 2 * 60 };
    EXPECT_LT (brightness (zeroImage, faceSpot), 0.4f * brightness (pluggedImage, faceSpot));
    const juce::Point<int> housingSpot { 2 * 3, 2 * 47 };
    EXPECT_EQ (zeroImage.getPixelAt (housingSpot.x, housingSpot.y), pluggedImage.getPixelAt (housingSpot.x, housingSpot.y));
}

TEST (RenderedVUMeterPaint, LayersAreRenderedAgainOnlyForANewSizeOrScale)
{
    MeterRig rig (170, 95);
    auto& meter = rig.meter;
    EXPECT_EQ (meter.getLayerRenderCount(), 0);

    rig.paint();
    rig.paint();
    EXPECT_EQ (meter.getLayerRenderCount(), 1);

    meter.setTargetAngle (-45.0);
    meter.advance (0.1);
    rig.paint();
    EXPECT_EQ (meter.getLayerRenderCount(), 1); // the needle is not part of the layers

    rig.paint (2.0f);
    rig.paint (2.0f);
    rig.paint (2.0005f);
    EXPECT_EQ (meter.getLayerRenderCount(), 2);

    meter.setSize (340, 190);
    rig.paint (2.0f);
    EXPECT_EQ (meter.getLayerRenderCount(), 3);
    rig.paint (1.0f);
    EXPECT_EQ (meter.getLayerRenderCount(), 4);
}

TEST (RenderedVUMeterPaint, LayersAreRenderedAtTheDeviceScale)
{
#if ! HALCYRA_HAS_ARTWORK
    GTEST_SKIP() << "built without artwork";
#endif
    MeterRig rig (170, 95);
    const auto layer = rig.meter.renderLayer (2.0f, { rig.store.indexOf ("vu.housing") });
    EXPECT_EQ (layer.getWidth(), 340);
    EXPECT_EQ (layer.getHeight(), 190);
    EXPECT_EQ (layer.getFormat(), juce::Image::ARGB);

    // The same pixels as the housing's own @2x artwork.
    const auto artwork = rig.store.image (rig.store.indexOf ("vu.housing"), 2.0f);
    for (const auto p : { juce::Point<int> (4, 4), juce::Point<int> (170, 8), juce::Point<int> (330, 180) })
        EXPECT_EQ (layer.getPixelAt (p.x, p.y), artwork.getPixelAt (p.x, p.y));

    // A taller meter centres the housing; nothing is drawn above it.
    rig.meter.setSize (170, 115);
    const auto taller = rig.meter.renderLayer (1.0f, { rig.store.indexOf ("vu.housing") });
    EXPECT_EQ (taller.getHeight(), 115);
    EXPECT_EQ (taller.getPixelAt (85, 5).getAlpha(), 0);
    EXPECT_EQ (taller.getPixelAt (85, 109).getAlpha(), 0);
    EXPECT_GT (taller.getPixelAt (85, 12).getAlpha(), 0);

    EXPECT_EQ (rig.meter.renderLayer (1.0f, {}).getPixelAt (10, 10).getAlpha(), 0);
    rig.meter.setSize (0, 0);
    EXPECT_EQ (rig.meter.renderLayer (1.0f, { 0 }).getWidth(), 1);
}

TEST (RenderedVUMeterPaint, TheArtworkLandsOnWholeDevicePixels)
{
#if ! HALCYRA_HAS_ARTWORK
    GTEST_SKIP() << "built without artwork";
#endif
    // At 1.5x the meter's origin (1, 1) falls on device pixel 1.5: the layer goes to 2.
    juce::Component window;
    window.setSize (200, 120);
    MeterRig rig (170, 95);
    window.addAndMakeVisible (rig.meter);
    rig.meter.setTopLeftPosition (1, 1);

    const auto shot = window.createComponentSnapshot (window.getLocalBounds(), true, 1.5f);
    const auto layer = rig.meter.renderLayer (1.5f, { rig.store.indexOf ("vu.housing"), rig.store.indexOf ("vu.face.gr") });

    // Compare the housing's rim, outside the glass (which starts 5 units in).
    int compared = 0, varied = 0;
    for (int y = 0; y < layer.getHeight(); ++y)
        for (int x = 0; x < layer.getWidth(); ++x)
        {
            const bool rim = x < 6 || y < 6 || x >= layer.getWidth() - 6 || y >= layer.getHeight() - 6;
            if (! rim)
                continue;
            ASSERT_EQ (shot.getPixelAt (x + 2, y + 2), layer.getPixelAt (x, y)) << x << ", " << y;
            ++compared;
            if (x > 0 && layer.getPixelAt (x, y) != layer.getPixelAt (x - 1, y))
                ++varied;
        }
    EXPECT_GT (compared, 1000);
    EXPECT_GT (varied, 100); // the rim has detail that a half-pixel shift would blur
}

namespace
{
// What a window shows at device scale s, painted through a clip (window coordinates) over
// an opaque base, as a faceplate lies under a meter.
template <class Paint>
juce::Image windowShot (const juce::Component& window, float s, const juce::RectangleList<int>& clip, Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) window.getWidth() * s),
                       juce::roundToInt ((float) window.getHeight() * s), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (s));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a5a48), 0.0f, 0.0f, juce::Colour (0xff20262c),
                                             (float) window.getWidth(), (float) window.getHeight(), false));
    g.fillAll();
    g.reduceClipRegion (clip);
    paint (g);
    return image;
}
} // namespace

TEST (RenderedVUMeterPaint, GivesThePixelsOfThePlainDrawingWholeAndThroughARepaintClip)
{
#if ! HALCYRA_HAS_ARTWORK
    GTEST_SKIP() << "built without artwork";
#endif
    struct Case
    {
        int w, h;
        const char* face;
        float scale;
        juce::Point<int> at;
    };
    // The module meters and the limiter's (whose housing is centred by a fraction of a
    // point, and which sits far into the window), at whole and fractional scales, on whole
    // and half device pixels.
    const Case cases[] { { 170, 95, "vu.face.gr", 1.0f, { 10, 44 } },      { 170, 95, "vu.face.gr", 2.0f, { 10, 44 } },
                         { 134, 74, "vu.face.limiter", 1.0f, { 10, 6 } },    { 134, 74, "vu.face.limiter", 2.0f, { 10, 6 } },
                         { 134, 74, "vu.face.limiter", 1.0f, { 1068, 494 } }, { 340, 190, "vu.face.gr", 1.0f, { 0, 0 } },
                         { 170, 95, "vu.face.gr", 1.5f, { 1, 1 } } };
    // Where the needle runs under the cover's edge, the cover is laid over it composited on
    // its own, which rounds a soft shadow's levels differently by a few steps.
    constexpr int kCrossingTolerance = 4;
    ui::EmbeddedAssetStore store;
    ui::Assets assets { store };

    for (const auto& c : cases)
        for (const bool unplugged : { false, true })
            for (const double angle : { -45.0, -30.0, 0.37, 23.0, 42.0 })
            {
                SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h) + " at " + c.at.toString() + " @"
                              + juce::String (c.scale) + " " + juce::String (angle) + (unplugged ? " unplugged" : ""));
                juce::Component window;
                window.setSize (c.at.x + c.w + 7, c.at.y + c.h + 5);
                RenderedVUMeter meter (assets, c.face);
                window.addAndMakeVisible (meter);
                meter.setBounds ({ c.at, c.at + juce::Point<int> (c.w, c.h) });
                const auto restAt = (float) meter.getNeedleAngle();
                meter.setTargetAngle (angle);
                for (int i = 0; i < 20; ++i)
                    meter.advance (0.25);
                std::optional<ui::ScopedUnplugged> lifted;
                if (unplugged)
                    lifted.emplace (window);

                // Drawn plainly when unplugged and off the device grid; a few steps apart
                // only where the needle crosses under the cover.
                const bool onGrid = c.scale == std::round (c.scale) && ! unplugged;
                const auto crossing = onGrid ? (meter.coverCrossing ((float) angle) + c.at) * (int) c.scale : juce::Rectangle<int>();
                EXPECT_LT (crossing.getWidth() * crossing.getHeight(), c.w * c.h * c.scale * c.scale / 20);

                // Painted whole, and through the repaint a move from the zero mark asks for
                // with a stray rectangle beside it. Where the layers hold the cover, a
                // repaint shows inside its clip what a whole plain paint shows; where the
                // cover is drawn plainly, what a plain paint through that clip shows (the
                // renderer's shapes differ by a step or two along a clip's edges).
                const auto whole = juce::RectangleList<int> (window.getLocalBounds());
                const auto plainThrough = [&] (const juce::RectangleList<int>& clip) {
                    return windowShot (window, c.scale, clip, [&] (juce::Graphics& g) {
                        g.reduceClipRegion (meter.getBounds());
                        g.setOrigin (meter.getPosition());
                        test::paintVuMeterPlainly (g, meter, assets, c.face, (float) meter.getNeedleAngle(), unplugged);
                    });
                };
                const auto base = windowShot (window, c.scale, whole, [] (juce::Graphics&) {});
                const auto plainWhole = plainThrough (whole);
                // Within the crossing, exactly what the cover composited apart and laid over
                // the needle gives.
                const auto layeredWhole = windowShot (window, c.scale, whole, [&] (juce::Graphics& g) {
                    g.reduceClipRegion (meter.getBounds());
                    g.setOrigin (meter.getPosition());
                    test::paintVuMeterPlainly (g, meter, assets, c.face, (float) meter.getNeedleAngle(), false, true, true);
                });
                juce::RectangleList<int> needleClip (meter.needleArea (restAt).getUnion (meter.needleArea ((float) angle)) + c.at);
                needleClip.add ({ c.at.x - 1, c.at.y - 1, 6, 9 });
                for (const auto& clip : { whole, needleClip })
                {
                    const auto painted = windowShot (window, c.scale, clip, [&] (juce::Graphics& g) { window.paintEntireComponent (g, true); });
                    const auto plain = onGrid ? plainWhole : plainThrough (clip);
                    int outside = 0, worstInside = 0, unlikeLayered = 0;
                    const auto compared = ((meter.getBounds().expanded (1) * c.scale).getSmallestIntegerContainer()).getIntersection (painted.getBounds());
                    for (int y = compared.getY(); y < compared.getBottom(); ++y)
                        for (int x = compared.getX(); x < compared.getRight(); ++x)
                        {
                            const auto shown = ! onGrid || clip.containsPoint (x / (int) c.scale, y / (int) c.scale);
                            const auto d = test::channelDifference (painted.getPixelAt (x, y), (shown ? plain : base).getPixelAt (x, y));
                            if (crossing.contains (x, y))
                            {
                                worstInside = juce::jmax (worstInside, d);
                                if (shown && painted.getPixelAt (x, y) != layeredWhole.getPixelAt (x, y))
                                    ++unlikeLayered;
                            }
                            else
                                outside += d > 0 ? 1 : 0;
                        }
                    EXPECT_EQ (outside, 0) << "through " << clip.getBounds().toString();
                    EXPECT_LE (worstInside, kCrossingTolerance) << "through " << clip.getBounds().toString();
                    EXPECT_EQ (unlikeLayered, 0) << "through " << clip.getBounds().toString();
                }
            }
}

TEST (RenderedVUMeterPaint, TheNeedleMeetsTheCoverOnlyWithinTheCrossing)
{
#if ! HALCYRA_HAS_ARTWORK
    GTEST_SKIP() << "built without artwork";
#endif
    ui::EmbeddedAssetStore store;
    ui::Assets assets { store };
    for (const auto& [w, h, face, scale] : { std::tuple { 170, 95, "vu.face.gr", 1 }, { 170, 95, "vu.face.gr", 2 },
                                             { 134, 74, "vu.face.limiter", 1 }, { 134, 74, "vu.face.limiter", 2 } })
    {
        juce::Component window;
        window.setSize (w, h);
        RenderedVUMeter meter (assets, face);
        window.addAndMakeVisible (meter);
        meter.setBounds (window.getLocalBounds());
        const auto whole = juce::RectangleList<int> (window.getLocalBounds());
        const auto plain = [&] (float degrees, bool withCover) {
            return windowShot (window, (float) scale, whole, [&] (juce::Graphics& g) {
                test::paintVuMeterPlainly (g, meter, assets, face, degrees, false, withCover);
            });
        };

        for (const float degrees : { -47.0f, -45.0f, -12.5f, 0.0f, 23.0f, 42.0f })
        {
            SCOPED_TRACE (juce::String (w) + "x" + juce::String (h) + " @" + juce::String (scale) + " " + juce::String (degrees));
            // Where the needle or its shadow draws (against needles far off on either side),
            // and where the cover does.
            const auto bare = plain (degrees, false);
            const auto left = plain (degrees - 60.0f, false), right = plain (degrees + 60.0f, false);
            const auto covered = plain (degrees, true);
            const auto crossing = meter.coverCrossing (degrees) * scale;
            int met = 0, outside = 0;
            for (int y = 0; y < bare.getHeight(); ++y)
                for (int x = 0; x < bare.getWidth(); ++x)
                    if (bare.getPixelAt (x, y) != left.getPixelAt (x, y) && bare.getPixelAt (x, y) != right.getPixelAt (x, y)
                        && bare.getPixelAt (x, y) != covered.getPixelAt (x, y))
                    {
                        ++met;
                        outside += crossing.contains (x, y) ? 0 : 1;
                    }
            EXPECT_GT (met, 10);
            EXPECT_EQ (outside, 0) << crossing.toString();
        }
    }
}
