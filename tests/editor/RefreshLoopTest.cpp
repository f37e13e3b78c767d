#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "editor/DualCompEditor.h"
#include "editor/FrameClock.h"
#include "editor/SlowStatePoll.h"
#include "processor/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/Pixels.h"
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

struct Rig
{
    Rig() { p.prepareToPlay (kRate, 256); }
    ~Rig() { p.releaseResources(); }

    // Display frames with the 30 Hz poll in between; with a level, each frame's worth of
    // a tone goes through the rings first. Through the window, the frame callback polls by
    // itself and skips a frame while the displays rest.
    void frames (int count, double fps, float level, bool throughTheWindow = false)
    {
        for (int i = 0; i < count; ++i, ++frame)
        {
            if (level > 0.0f)
                playFrame (p, frame, 1.0 / fps, level);
            if (! throughTheWindow && frame % 2 == 0)
                editor.timerCallback();
            if (throughTheWindow)
                editor.displayFrame (t);
            else
                editor.vblank (t);
            t += 1.0 / fps;
        }
    }

    // Frames at 60 Hz as the window delivers them.
    void windowFrames (int count, float level = 0.0f) { frames (count, 60.0, level, true); }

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

TEST (RefreshLoop, TheSlowStatePollTakesTheFrameNearestEach30thOfASecond)
{
    struct Case
    {
        double fps;
        int pollEvery; // in display frames
    };
    // 62.5 Hz is what a 60 Hz screen gets from a 16 ms timer; 24 Hz polls every frame.
    for (const auto c : { Case { 60.0, 2 }, Case { 62.5, 2 }, Case { 100.0, 3 }, Case { 120.0, 4 }, Case { 144.0, 5 },
                          Case { 24.0, 1 } })
    {
        SCOPED_TRACE (c.fps);
        ui::FrameClock clock;
        ui::SlowStatePoll poll;
        std::vector<int> polled;
        for (int i = 0; i < 600; ++i)
        {
            // A millisecond of jitter either way, as a timer-driven frame callback has.
            const auto t = 7.0 + i / c.fps + ((i % 3) - 1) * 0.001;
            if (poll.due (t, clock.framePeriod))
                polled.push_back (i);
            clock.tick (t);
        }
        ASSERT_FALSE (polled.empty());
        EXPECT_EQ (polled.front(), 0) << "the first frame polls";
        for (size_t k = 1; k < polled.size(); ++k)
            ASSERT_EQ (polled[k] - polled[k - 1], c.pollEvery) << "at frame " << polled[k];
    }

    // A clock that runs back, or one that stalled, polls at once.
    ui::SlowStatePoll poll;
    EXPECT_TRUE (poll.due (5.0, 1.0 / 60.0));
    EXPECT_FALSE (poll.due (5.01, 1.0 / 60.0));
    EXPECT_TRUE (poll.due (4.0, 1.0 / 60.0));
    EXPECT_TRUE (poll.due (60.0, 1.0 / 60.0));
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
    const auto& repaints = rig.editor.getDisplayRepaints();

    auto& scopeDisplay = rig.editor.getSaturationPanel().getScope();
    const auto glow = [&] { return brightness (scopeDisplay.createComponentSnapshot (scopeDisplay.getLocalBounds())); };
    // Dark as the first frames leave it, dimmed or not, with what lies beneath it found.
    rig.frames (1, 60.0, 0.0f);
    glow();
    const auto dark = glow();

    rig.frames (30, 60.0, 0.7f); // warm: the cursors have learned the block size
    EXPECT_TRUE (scope.getScreen().primary.isVisible());
    EXPECT_TRUE (pre.getScreen().primary.isVisible());
    EXPECT_GT (glow(), dark + 1.0) << "the paint the loop asked for shows the trace";

    const auto playing = repaints;
    {
        test::ScopedAllocationCounter counter;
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

TEST (RefreshLoop, PaintingOnlyWhatTheDisplaysAskedForShowsWhatAWholePaintShows)
{
    // The window repaints only the areas the displays asked for, over what it showed; that
    // must look like painting the whole editor, while the needles swing and the traces move
    // and when they fade out. At 60 Hz each frame's paint follows it; at 120 Hz the paints
    // come late, after frames that moved the needles and beams on without asking.
    //
    // Every pixel comes out the same, except on the edges of the repainted rectangles:
    // where one cuts across the meter's cover or artwork drawn resampled, the framework
    // rounds a fill's first or last pixel of a span by up to 3 levels. A needle or a glow
    // left behind or cut off differs inside the rectangles.
    constexpr int kEdgeTolerance = 3;
    struct Case
    {
        double fps;
        int paintEvery;
    };
    for (const auto c : { Case { 60.0, 1 }, Case { 120.0, 3 } })
    {
        SCOPED_TRACE (c.fps);
        Rig rig;
        auto& editor = rig.editor;
        RenderedVUMeter* meters[] { &editor.getFetPanel().getMeter(), &editor.getOptoPanel().getMeter(),
                                    &editor.getLimiterMeter() };
        PhosphorImager* imagers[] { &editor.getPreWidthPanel().getImager(), &editor.getPostWidthPanel().getImager() };
        auto& scope = editor.getSaturationPanel().getScope();
        std::vector<bool> edges ((size_t) (editor.getWidth() * editor.getHeight()), false);
        const auto markEdges = [&] (juce::Rectangle<int> r) {
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    if (y == r.getY() || y == r.getBottom() - 1 || x == r.getX() || x == r.getRight() - 1)
                        edges[(size_t) (y * editor.getWidth() + x)] = true;
        };

        // The first polls change the sidechain keys and the like, which repaint
        // themselves; the window starts from what it shows after them.
        rig.frames (4, c.fps, 0.0f);
        juce::Image window (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        {
            juce::Graphics g (window);
            editor.paintEntireComponent (g, true);
        }
        const int playing = (int) (0.5 * c.fps), frames = playing + (int) (0.8 * c.fps);
        int compared = 0;
        for (int frame = 0; frame < frames; ++frame)
        {
            const auto swing = (float) std::sin (frame * 0.3);
            rig.p.fetGrMeter = frame < playing ? -8.0f + 6.0f * swing : 0.0f;
            rig.p.optoGrMeter = frame < playing ? -6.0f - 5.0f * swing : 0.0f;
            rig.p.limiterGrMeter = frame < playing ? -2.0f + 2.0f * swing : 0.0f;
            rig.frames (1, c.fps, frame < playing ? 0.7f : 0.0f);
            if (frame % c.paintEvery != 0)
                continue;

            juce::RectangleList<int> asked;
            const auto add = [&] (juce::Component& display, juce::Rectangle<int> area) {
                if (! area.isEmpty())
                    asked.add (editor.getLocalArea (&display, area));
            };
            // The correlation indicators move every frame and are repainted on scope frames:
            // compare the whole paint only after those, or once the displays are dark.
            const bool scopeFrame = ! scope.getPendingRepaintArea().isEmpty()
                                    && ! imagers[0]->getPendingRepaintArea().isEmpty()
                                    && ! imagers[1]->getPendingRepaintArea().isEmpty();
            const bool dark = imagers[0]->getModel().getActivity() == 0.0f
                              && imagers[1]->getModel().getActivity() == 0.0f
                              && ! scope.getModel().getScreen().primary.isVisible();
            for (auto* meter : meters)
                add (*meter, meter->getPendingRepaintArea());
            for (auto* imager : imagers)
                add (*imager, imager->getPendingRepaintArea());
            add (scope, scope.getPendingRepaintArea());
            if (asked.isEmpty())
                continue;
            for (const auto& r : asked)
                markEdges (r);
            {
                juce::Graphics g (window);
                g.reduceClipRegion (asked);
                editor.paintEntireComponent (g, true);
            }
            // The whole editor as a fresh window would show it; not while a needle crept on
            // by less than the repaint threshold, which a fresh paint shows.
            const auto crept = [] (const RenderedVUMeter* m) {
                return std::abs ((float) m->getNeedleAngle() - m->getPaintedAngle()) > 1.0e-4f;
            };
            if (std::any_of (std::begin (meters), std::end (meters), crept) || ! (scopeFrame || dark))
                continue;
            juce::Image whole (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
            {
                juce::Graphics g (whole);
                editor.paintEntireComponent (g, true);
            }
            ++compared;
            const juce::Image::BitmapData shown (window, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData wanted (whole, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < editor.getHeight(); ++y)
                for (int x = 0; x < editor.getWidth(); ++x)
                {
                    int worst = 0;
                    for (int ch = 0; ch < 4; ++ch)
                        worst = std::max (worst, std::abs ((int) shown.getPixelPointer (x, y)[ch]
                                                           - (int) wanted.getPixelPointer (x, y)[ch]));
                    const bool edge = edges[(size_t) (y * editor.getWidth() + x)];
                    ASSERT_LE (worst, edge ? kEdgeTolerance : 0) << "frame " << frame << " at " << x << ", " << y;
                }
        }
        EXPECT_GT (compared, 10);
        EXPECT_FALSE (scope.getModel().getScreen().hasContent()) << "faded out before the end";
    }
}

// With nothing playing the frames go idle; a needle target that moves or audio in the
// rings takes them up again, and the displays follow as before.
TEST (DisplayRest, FramesRestWhileNothingMovesAndResumeWhenAReadingDoes)
{
    Rig rig;
    auto& meter = rig.editor.getFetPanel().getMeter();
    rig.windowFrames (240); // four seconds: the needles settle, the screens stay dark
    EXPECT_TRUE (rig.editor.displaysAtRest());

    rig.p.fetGrMeter = -10.0f; // read by the poll the frames run themselves, rest or not
    rig.windowFrames (2);
    EXPECT_FALSE (rig.editor.displaysAtRest());
    const auto start = meter.getNeedleAngle();
    rig.windowFrames (30);
    EXPECT_GT (std::abs (meter.getNeedleAngle() - start), 1.0) << "the needle moves after the rest";
    rig.windowFrames (600);
    EXPECT_NEAR (meter.getNeedleAngle(), meter.getTargetAngle(), 1.0e-3);
    EXPECT_TRUE (rig.editor.displaysAtRest());

    const auto scopeRepaints = rig.editor.getDisplayRepaints().scope;
    rig.windowFrames (30, 0.7f);
    EXPECT_FALSE (rig.editor.displaysAtRest());
    EXPECT_GE (rig.editor.getDisplayRepaints().scope - scopeRepaints, 10) << "the scope draws the tone";

    rig.windowFrames (600); // silence: the glow fades out and the frames rest again
    EXPECT_TRUE (rig.editor.displaysAtRest());
}
