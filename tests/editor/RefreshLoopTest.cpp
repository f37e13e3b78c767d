/*
 * Runs the editor's refresh loop without a display, feeding it made-up time stamps and, where a
 * test needs sound, a signal written into the processor's rings. The timer callback takes over
 * slow state such as meter values and the sidechain flag, while vblank advances the needles and
 * the displays by the time between two stamps. The frame clock decides which display frames also
 * count as meter or scope frames. Repaint counters and snapshots show whether the loop paints
 * while something moves and stops when all is at rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/DualCompEditor.h"
#include "editor/FrameClock.h"
#include "processor/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/RingSignal.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What one display frame of audio leaves in the processor's rings.
void playFrame (DualCompProcessor& p, int frame, double frameSeconds, float level)
{
    // Fractions of a sample are dropped: at 144 frames a second, 333.33 becomes 333. The start
    // position below uses the same whole number, so successive frames join without a gap as long
    // as the rate stays the same.
    const auto samples = (int) (kRate * frameSeconds);
    test::playIntoRings (p, (long) frame * samples, samples, level, kRate);
}

// Averages the perceived brightness over all pixels and scales it to 0..255, so a difference of
// 1.0 is one step of an 8-bit channel. The image must not be empty, since the sum is divided by
// its area.
double brightness (const juce::Image& image)
{
    double sum = 0.0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            sum += pixels.getPixelColour (x, y).getPerceivedBrightness();
    return 255.0 * sum / (pixels.width * pixels.height);
}

// A processor and editor with a simulated display clock. The frame number and the time carry on
// from one call of frames() to the next, so a tone and the silence after it form one continuous
// run.
struct Rig
{
    Rig() { p.prepareToPlay (kRate, 256); }
    ~Rig() { p.releaseResources(); }

    void frames (int count, double fps, float level)
    {
        for (int i = 0; i < count; ++i, ++frame)
        {
            // At level 0 nothing is written at all, so silence here means rings that stand still,
            // not rings filled with zeros.
            if (level > 0.0f)
                playFrame (p, frame, 1.0 / fps, level);
            if (frame % 2 == 0)
                editor.timerCallback(); // the 30 Hz timer between the frames
            editor.vblank (t);
            t += 1.0 / fps;
        }
    }

    // Declared before the editor, which refers to it: members are destroyed in reverse, so the
    // editor goes first.
    DualCompProcessor p;
    DualCompEditor editor { p };
    int frame = 0;
    double t = 100.0;
};
} // namespace

TEST (RefreshLoop, TheFrameClockDividesAnyDisplayDownToMeterAndScopeFrames)
{
    struct Case
    {
        double fps;
        int meterEvery, scopeEvery; // in display frames, once the period is known
    };
    // The 144 Hz row gives 72 meter frames and 24 scope frames a second, and 30 Hz is already slow
    // enough to use every frame for both.
    for (const auto c : { Case { 60.0, 1, 2 }, Case { 120.0, 2, 4 }, Case { 144.0, 2, 6 }, Case { 30.0, 1, 1 } })
    {
        SCOPED_TRACE (c.fps);
        ui::FrameClock clock;
        auto first = clock.tick (5.0);
        EXPECT_FALSE (first.valid); // nothing to measure against yet
        EXPECT_TRUE (first.meterFrame && first.scopeFrame);

        int meters = 0, scopes = 0;
        // A multiple of the scope divider, so the counted part holds whole cycles: at 144 Hz there
        // are 1440 frames, of which 1320 are counted, making 220 scope frames.
        const int frames = 240 * c.scopeEvery;
        for (int i = 1; i <= frames; ++i)
        {
            const auto f = clock.tick (5.0 + i / c.fps);
            EXPECT_TRUE (f.valid);
            if (i > 120) // the period has settled
            {
                meters += f.meterFrame ? 1 : 0;
                scopes += f.scopeFrame ? 1 : 0;
            }
        }
        EXPECT_NEAR (clock.framePeriod, 1.0 / c.fps, 1e-9);
        // The tolerance of one allows for where in its cycle the divider stands when counting
        // begins.
        EXPECT_NEAR (meters, (frames - 120) / c.meterEvery, 1);
        EXPECT_NEAR (scopes, (frames - 120) / c.scopeEvery, 1);
    }

    // A stall (hidden window) or a clock that runs back teaches the period nothing.
    ui::FrameClock clock;
    for (int i = 0; i < 50; ++i)
        clock.tick (i / 60.0);
    const auto period = clock.framePeriod;
    // A gap of about nine seconds still gives a valid frame, but it must not enter the learned
    // period. Time running backwards and NaN are not valid frames at all.
    EXPECT_TRUE (clock.tick (10.0).valid);
    EXPECT_FALSE (clock.tick (9.0).valid);
    EXPECT_FALSE (clock.tick (kNaN).valid);
    EXPECT_EQ (clock.framePeriod, period);
}

TEST (RefreshLoop, GainReductionBecomesANeedleTarget)
{
    struct Case
    {
        float grDb;
        double degrees;
    };
    // The scale runs from 23 degrees at 0 dB down to -45 at -20 dB and stays there beyond.
    // Positive, NaN and infinite readings count as no reduction, so minus infinity rests at 23
    // although -60 dB gives -45.
    const Case cases[] { { -10.0f, -30.0 }, { -4.0f, -5.5 }, { 0.0f, 23.0 }, { -20.0f, -45.0 }, { -60.0f, -45.0 },
                         { 2.5f, 23.0 },    { std::numeric_limits<float>::quiet_NaN(), 23.0 },
                         { -std::numeric_limits<float>::infinity(), 23.0 } };
    for (const auto c : cases)
    {
        SCOPED_TRACE (c.grDb);
        EXPECT_NEAR (DualCompEditor::needleTargetFor (c.grDb), c.degrees, 1e-4);
    }
}

TEST (RefreshLoop, NeedlesHeadForTheMetersAndSettleWithASlightOvershoot)
{
    Rig rig;
    auto& fet = rig.editor.getFetPanel().getMeter();
    auto& opto = rig.editor.getOptoPanel().getMeter();
    auto& limiter = rig.editor.getLimiterMeter();
    rig.p.fetGrMeter = -10.0f;
    rig.p.optoGrMeter = -4.0f;
    // Beyond the end of the scale on purpose: this needle has the longest way to go, which makes
    // its overshoot the easiest to measure.
    rig.p.limiterGrMeter = -25.0f;
    rig.editor.timerCallback();
    EXPECT_DOUBLE_EQ (fet.getTargetAngle(), -30.0);
    EXPECT_DOUBLE_EQ (opto.getTargetAngle(), -5.5);
    EXPECT_DOUBLE_EQ (limiter.getTargetAngle(), -45.0);

    rig.editor.vblank (rig.t);
    EXPECT_DOUBLE_EQ (fet.getNeedleAngle(), 23.0); // no frame time yet: the needles wait

    double lowest = 23.0;
    for (int i = 1; i <= 60; ++i) // one second at 60 Hz
    {
        rig.editor.vblank (rig.t + i / 60.0);
        lowest = std::min (lowest, limiter.getNeedleAngle());
    }
    for (auto* meter : { &fet, &opto, &limiter })
    {
        EXPECT_NEAR (meter->getNeedleAngle(), meter->getTargetAngle(), 0.05);
        EXPECT_GT (meter->getRepaintCount(), 20); // repainted while it moved, every meter frame
    }
    // The sweep from 23 to -45 covers 68 degrees, so one percent is about 0.7 and the lowest point
    // lies near -45.7, between the two bounds.
    EXPECT_LT (lowest, -45.3); // damping 0.81 overshoots by about 1 %
    EXPECT_GT (lowest, -47.0);

    // At rest the needles stop asking for paint.
    const auto before = fet.getRepaintCount();
    // Two more seconds let the last small movements die out. Only the second after that has to
    // pass without a repaint.
    for (int i = 61; i <= 180; ++i)
        rig.editor.vblank (rig.t + i / 60.0);
    const auto resting = fet.getRepaintCount();
    for (int i = 181; i <= 240; ++i)
        rig.editor.vblank (rig.t + i / 60.0);
    EXPECT_GE (resting, before);
    EXPECT_EQ (fet.getRepaintCount(), resting);
}

TEST (RefreshLoop, TheExtKeysShowWhetherASidechainIsConnected)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    const auto connected = juce::String ("Drive this compressor from the plugin's sidechain input");
    const auto unconnected = juce::String ("No sidechain connected: route a track to Halcyra's sidechain input in your DAW. "
                                           "Until then the compressor keys from its own input.");
    auto& fetKey = editor.getFetPanel().getExtKey();
    auto& optoKey = editor.getOptoPanel().getExtKey();
    // Taken before the first timer callback as the reference for the lit look. Both keys are
    // compared with this one object, so they have to share it.
    auto* amber = &fetKey.getLookAndFeel();

    // The last pass goes back to unplugged, which shows that the loop also undoes the lit look and
    // the tooltip.
    for (const bool plugged : { false, true, false })
    {
        SCOPED_TRACE (plugged);
        p.sidechainConnected = plugged;
        editor.timerCallback();
        for (auto* key : { &fetKey, &optoKey })
        {
            EXPECT_EQ (key->getTooltip(), plugged ? connected : unconnected);
            EXPECT_EQ (&key->getLookAndFeel() == amber, plugged);
        }
    }
}

TEST (RefreshLoop, DisplaysDrawWhileAudioPlaysAndFadeToDarkAfter)
{
    Rig rig;
    auto& scope = rig.editor.getSaturationPanel().getScope().getModel();
    auto& pre = rig.editor.getPreWidthPanel().getImager().getModel();
    // A reference to the live counters. The copies taken further down are snapshots, and a
    // difference between the two gives the repaints in between.
    const auto& repaints = rig.editor.getDisplayRepaints();

    auto& scopeDisplay = rig.editor.getSaturationPanel().getScope();
    const auto glow = [&] { return brightness (scopeDisplay.createComponentSnapshot (scopeDisplay.getLocalBounds())); };
    const auto dark = glow();

    rig.frames (30, 60.0, 0.7f); // warm: the cursors have learned the block size
    EXPECT_TRUE (scope.getScreen().primary.isVisible());
    EXPECT_TRUE (pre.getScreen().primary.isVisible());
    EXPECT_GT (glow(), dark + 1.0) << "the paint the loop asked for shows the trace";

    const auto playing = repaints;
    {
        test::ScopedAllocationCounter counter;
        // The count covers everything these frames do, so the ring writes and the timer callbacks
        // must not allocate either.
        rig.frames (60, 60.0, 0.7f);
        if (test::allocationCountingAvailable())
        {
            EXPECT_EQ (counter.count().allocations, 0u) << "a display frame allocated";
        }
    }
    // Scope frames are every second frame at 60 Hz; every one of them repaints while lit.
    EXPECT_EQ (repaints.scope - playing.scope, 30);
    EXPECT_EQ (repaints.imagers[0] - playing.imagers[0], 30);
    EXPECT_EQ (repaints.imagers[1] - playing.imagers[1], 30);

    rig.frames (120, 60.0, 0.0f); // two seconds of silence
    EXPECT_FALSE (scope.getScreen().primary.isVisible());
    EXPECT_FALSE (pre.getScreen().primary.isVisible());
    EXPECT_FALSE (pre.getScreen().secondary.isVisible());
    EXPECT_NEAR (pre.getCorrelation(), 0.0, 0.01); // the correlation needle rests at 0

    EXPECT_NEAR (glow(), dark, 0.01);
    const auto faded = repaints;
    // Once dark, another second of frames must leave all three counters unchanged, or an idle
    // editor would keep painting.
    rig.frames (60, 60.0, 0.0f);
    EXPECT_EQ (repaints.scope, faded.scope);
    EXPECT_EQ (repaints.imagers[0], faded.imagers[0]);
    EXPECT_EQ (repaints.imagers[1], faded.imagers[1]);
}

TEST (RefreshLoop, ThePhosphorDecaysWithTheFrameTimeNotTheFrameCount)
{
    // Silence after a tone leaves 2^(-t / 0.06) of the glow after t seconds, at 60 and at
    // 144 frames a second alike.
    for (const auto fps : { 60.0, 144.0 })
    {
        SCOPED_TRACE (fps);
        Rig rig;
        const auto& field = rig.editor.getSaturationPanel().getScope().getModel().getScreen().primary;
        rig.frames ((int) (0.5 * fps), fps, 0.7f);
        const auto lit = field.getPeak();
        // Rounded to whole frames: 6 at 60 Hz, but 14 instead of 14.4 at 144 Hz. The expected
        // decay is therefore worked out from the frames played, giving about 0.315 and 0.325.
        const auto silent = (int) std::lround (0.1 * fps);
        rig.frames (silent, fps, 0.0f);
        // Guards the division below: with no glow to begin with, the ratio would mean nothing.
        ASSERT_GT (lit, 0.0f);
        EXPECT_NEAR (field.getPeak() / lit, std::exp2 (-silent / fps / 0.06), 1e-3);
    }
}
