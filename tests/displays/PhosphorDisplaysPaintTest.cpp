#include <gtest/gtest.h>

#include <cmath>

#include "assets/Assets.h"
#include "displays/PhosphorImager.h"
#include "displays/PhosphorWaveScope.h"
#include "dsp/ScopeRing.h"
#include "lookandfeel/Unplugged.h"

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr float kScale = 2.0f; // 340 x 190 pixels for the 170 x 95 housing

// Where the pictures go when HALCYRA_SNAPSHOTS names a folder, for looking at them.
void keep (const juce::Image& image, const char* name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("HALCYRA_SNAPSHOTS", {});
    if (folder.isEmpty())
        return;
    juce::File file (juce::File (folder).getChildFile (name));
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

template <typename Display>
juce::Image snapshot (Display& display)
{
    display.getModel().getScreen().dirty = true; // as the refresh loop does when it repaints
    return display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
}

juce::Colour at (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) (x * kScale), (int) (y * kScale));
}

// The brightest pixel within a few pixels of a housing point: the imager plots separate
// samples, so its line is a row of dots.
juce::Colour brightestNear (const juce::Image& image, float x, float y, int radius = 5)
{
    juce::Colour best;
    const auto cx = (int) (x * kScale), cy = (int) (y * kScale);
    for (int py = cy - radius; py <= cy + radius; ++py)
        for (int px = cx - radius; px <= cx + radius; ++px)
            if (image.getPixelAt (px, py).getPerceivedBrightness() > best.getPerceivedBrightness())
                best = image.getPixelAt (px, py);
    return best;
}

struct Rig
{
    Rig()
    {
        scope.setBounds (0, 0, 340, 190);
        imager.setBounds (0, 0, 340, 190);
        scope.getModel().pushSamples (0, 0u, satRing, -1); // prime the cursors
        imager.getModel().pushSamples (0, 0u, widthRing, -1);
    }

    // Frames of a 1 kHz tone at 48 kHz through the rings, as the stages write them.
    void play (int frames, double gainLeft, double gainRight)
    {
        for (int f = 0; f < frames; ++f)
        {
            dsp::ScopeRing<1>::Writer sat (satRing);
            dsp::ScopeRing<2>::Writer width (widthRing);
            for (int i = 0; i < 256; ++i, ++n)
            {
                const auto s = std::sin (0.2 + kTwoPi * 1000.0 * (double) n / 48000.0);
                sat.push ((float) (0.8 * s));
                width.push ((float) (gainLeft * s), (float) (gainRight * s));
            }
            sat.publish();
            width.publish();
            scope.getModel().pushSamples (satRing.writeIndex.load(), (unsigned) satRing.blockCounter.load(), satRing, 256);
            imager.getModel().pushSamples (widthRing.writeIndex.load(), (unsigned) widthRing.blockCounter.load(),
                                           widthRing, 256);
            scope.getModel().step (1.0 / 60.0);
            imager.getModel().step (1.0 / 60.0);
        }
    }

    ui::EmbeddedAssetStore store;
    ui::Assets assets { store };
    dsp::ScopeRing<1> satRing;
    dsp::ScopeRing<2> widthRing;
    PhosphorWaveScope scope { assets };
    PhosphorImager imager { assets };
    long n = 0;
};

bool isAmber (juce::Colour c)
{
    return c.getRed() > 150 && c.getRed() > c.getGreen() && c.getGreen() > c.getBlue() + 30;
}
} // namespace

TEST (PhosphorDisplaysPaint, TheScopeShowsItsTraceUnderTheGlassUnlessUnplugged)
{
#if ! HALCYRA_HAS_ARTWORK
    GTEST_SKIP() << "built without artwork";
#endif
    Rig idle, live;
    live.play (30, 0.6, 0.6);
    const auto idleImage = snapshot (idle.scope);
    const auto liveImage = snapshot (live.scope);
    keep (idleImage, "scope-idle.png");
    keep (liveImage, "scope-sine.png");
    bool clicks = true, childClicks = true;
    idle.scope.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (idle.scope.isOpaque() || clicks || childClicks);

    // The trigger phase is 0.038 rad past the crossing; at sweep position 12 the tone crests
    // at 0.8, which is y = 42.5 - 29.6 + 5 on the housing and x = 3 + 154 * 12 / 255 + 5.
    const auto crest = at (liveImage, 15.25f, 18.0f);
    EXPECT_TRUE (isAmber (crest)) << crest.toDisplayString (true);
    EXPECT_GT (crest.getPerceivedBrightness(), at (idleImage, 15.25f, 18.0f).getPerceivedBrightness() + 0.3f);
    // Between crest and trough, halfway along x but far from the trace, the glass stays dark.
    const auto between = at (liveImage, 15.25f, 80.0f);
    EXPECT_LT (between.getPerceivedBrightness(), 0.3f) << between.toDisplayString (true);

    // Lifted as a drag picture, the module's scope shows nothing but bezel and glass.
    {
        ui::ScopedUnplugged unplugged (live.scope);
        EXPECT_EQ (snapshot (live.scope).getPixelAt (30, 36), idleImage.getPixelAt (30, 36));
        const auto lifted = snapshot (live.scope);
        for (int y = 0; y < 190; y += 3)
            for (int x = 0; x < 340; x += 3)
                ASSERT_EQ (lifted.getPixelAt (x, y), idleImage.getPixelAt (x, y)) << x << "," << y;
    }
}

TEST (PhosphorDisplaysPaint, TheImagerDrawsItsLineAndCorrelationIndicator)
{
#if ! HALCYRA_HAS_ARTWORK
    GTEST_SKIP() << "built without artwork";
#endif
    Rig idle, mono, anti, left;
    mono.play (30, 0.6, 0.6);
    anti.play (30, 0.6, -0.6);
    left.play (30, 0.8, 0.0);
    const auto idleImage = snapshot (idle.imager);
    const auto monoImage = snapshot (mono.imager);
    const auto antiImage = snapshot (anti.imager);
    const auto leftImage = snapshot (left.imager);
    keep (idleImage, "imager-idle.png");
    keep (monoImage, "imager-mono.png");
    keep (antiImage, "imager-antiphase.png");
    keep (leftImage, "imager-left.png");

    ASSERT_NEAR (mono.imager.getModel().getCorrelation(), 1.0, 0.01);
    ASSERT_NEAR (anti.imager.getModel().getCorrelation(), -1.0, 0.01);

    // Needle at the right end for mono (x = 125), at the left end in red for anti-phase
    // (x = 45), at the centre for a left-only signal; its row is y = 85.
    const auto monoNeedle = at (monoImage, 125.0f, 85.0f);
    const auto antiNeedle = at (antiImage, 45.0f, 85.0f);
    EXPECT_TRUE (isAmber (monoNeedle)) << monoNeedle.toDisplayString (true);
    EXPECT_GT (antiNeedle.getRed(), 200) << antiNeedle.toDisplayString (true);
    EXPECT_LT (antiNeedle.getGreen(), antiNeedle.getRed() * 0.75f) << antiNeedle.toDisplayString (true);
    EXPECT_LT (at (monoImage, 45.0f, 85.0f).getPerceivedBrightness(), 0.3f);
    EXPECT_LT (at (antiImage, 125.0f, 85.0f).getPerceivedBrightness(), 0.3f);
    EXPECT_GT (at (leftImage, 85.0f, 85.0f).getPerceivedBrightness(),
               at (idleImage, 85.0f, 85.0f).getPerceivedBrightness() + 0.3f);

    // The traces: straight up from (85, 79) for mono, across it for anti-phase, and up to
    // the left for a left-only signal (0.8 of the radius along the diagonal reaches 35).
    EXPECT_TRUE (isAmber (brightestNear (monoImage, 85.0f, 60.0f)));
    EXPECT_LT (brightestNear (monoImage, 65.0f, 76.0f).getPerceivedBrightness(), 0.3f);
    EXPECT_TRUE (isAmber (brightestNear (antiImage, 65.0f, 79.0f)));
    EXPECT_LT (brightestNear (antiImage, 85.0f, 60.0f).getPerceivedBrightness(), 0.3f);
    EXPECT_TRUE (isAmber (brightestNear (leftImage, 70.0f, 64.0f)));
    EXPECT_LT (brightestNear (leftImage, 100.0f, 64.0f).getPerceivedBrightness(), 0.3f);

    // Unplugged: neither trace nor indicator.
    ui::ScopedUnplugged unplugged (mono.imager);
    const auto lifted = snapshot (mono.imager);
    for (int y = 0; y < 190; y += 3)
        for (int x = 0; x < 340; x += 3)
            ASSERT_EQ (lifted.getPixelAt (x, y), idleImage.getPixelAt (x, y)) << x << "," << y;
}
