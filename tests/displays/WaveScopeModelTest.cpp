#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "displays/WaveScopeModel.h"
#include "dsp/ScopeRing.h"

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr int kW = ui::PhosphorScreen::kWidth;
constexpr int kH = ui::PhosphorScreen::kHeight;

// The saturation ring as the audio stage writes it, and a scope reading it frame by frame.
struct ScopeRig
{
    ScopeRig() { frame (-1); } // the first look only primes the cursor

    // Writes n samples of f (sample number) in blocks, as the stage calls arrive.
    void write (int n, const std::function<float (long)>& f, int block = 64)
    {
        while (n > 0)
        {
            dsp::ScopeRing<1>::Writer writer (ring);
            const int todo = std::min (n, block);
            for (int i = 0; i < todo; ++i)
                writer.push (f (written++));
            writer.publish();
            n -= todo;
        }
    }

    void frame (int expected)
    {
        model.pushSamples (ring.writeIndex.load(), (unsigned) ring.blockCounter.load(), ring, expected);
    }

    // Writes n samples and reads them as one frame that expected them.
    void play (int n, const std::function<float (long)>& f)
    {
        write (n, f);
        frame (n);
    }

    const ui::PhosphorField& field() const { return model.getScreen().primary; }

    double total() const
    {
        double sum = 0.0;
        for (int r = 0; r < kH; ++r)
            for (int c = 0; c < kW; ++c)
                sum += field().at (c, r);
        return sum;
    }

    dsp::ScopeRing<1> ring;
    ui::WaveScopeModel model;
    long written = 0;
};

std::function<float (long)> sine (double hz, double amplitude, double phase = 0.0, double rate = 48000.0)
{
    return [=] (long n) { return (float) (amplitude * std::sin (phase + kTwoPi * hz * (double) n / rate)); };
}

std::function<float (long)> constant (float v)
{
    return [=] (long) { return v; };
}
} // namespace

TEST (WaveScopeModel, ASineIsTriggeredAtTheSamePhaseSweepAfterSweep)
{
    ScopeRig rig;
    const double phase = 0.3; // not a sample boundary: the trigger lands 0.038 rad past the crossing
    const auto signal = sine (1000.0, 0.8, phase);
    for (int i = 0; i < 200; ++i)
        rig.play (192, signal); // 38400 samples, about 70 sweeps, never faded

    const double period = kTwoPi / 48.0;
    const double triggerPhase = std::fmod (phase, period);

    // At the crests and troughs the beam dwells: every sweep must have put its light in the
    // same few rows, or the trace would smear over the whole height.
    for (const int p : { 12, 36, 60, 84, 204 })
    {
        const auto v = (float) (0.8 * std::sin (triggerPhase + period * p));
        const auto row = ui::WaveScopeModel::beamY (v);
        const auto column = (int) ui::WaveScopeModel::beamX (p);
        double near = 0.0, all = 0.0;
        for (int c = column - 1; c <= column + 1; ++c)
            for (int r = 0; r < kH; ++r)
            {
                all += rig.field().at (c, r);
                if (std::abs ((float) r + 0.5f - row) <= 3.0f)
                    near += rig.field().at (c, r);
            }
        ASSERT_GT (all, 1.0) << p;
        EXPECT_GT (near / all, 0.95) << p;
    }

    // The sweep starts at x = 6 (the first point lands around cells 5 and 6) and ends at 314.
    for (int r = 0; r < kH; ++r)
    {
        EXPECT_EQ (rig.field().at (4, r), 0.0f) << r;
        EXPECT_EQ (rig.field().at (315, r), 0.0f) << r;
    }
    const auto firstRow = (int) ui::WaveScopeModel::beamY ((float) (0.8 * std::sin (triggerPhase)));
    EXPECT_GT (rig.field().at (5, firstRow) + rig.field().at (6, firstRow), 0.0f);
}

TEST (WaveScopeModel, AConstantOffsetStillSweepsAfter256SamplesOfWaiting)
{
    ScopeRig rig;
    const auto offset = constant (0.5f);

    rig.play (128, offset);
    rig.play (128, offset);
    EXPECT_EQ (rig.model.getSweepPosition(), -1);
    EXPECT_EQ (rig.field().getPeak(), 0.0f);

    rig.play (1, offset); // the 257th sample starts the sweep anyway
    EXPECT_EQ (rig.model.getSweepPosition(), 1);
    EXPECT_GT (rig.field().getPeak(), 0.0f);

    rig.play (255, offset);
    EXPECT_EQ (rig.model.getSweepPosition(), -1); // a full sweep of 256 points

    // A flat line at y = 2 * (42.5 - 18.5) = 48 across the glass, nothing anywhere else.
    const int top = 47, bottom = 48;
    for (int c = 8; c < 312; c += 16)
        EXPECT_GT (rig.field().at (c, top) + rig.field().at (c, bottom), 0.05f) << c;
    double elsewhere = 0.0;
    for (int r = 0; r < kH; ++r)
        if (r != top && r != bottom)
            for (int c = 0; c < kW; ++c)
                elsewhere += rig.field().at (c, r);
    EXPECT_LT (elsewhere, 1e-4);

    // And the next sweep again waits 256 samples.
    const auto before = rig.total();
    rig.play (256, offset);
    EXPECT_EQ (rig.total(), before);
    rig.play (1, offset);
    EXPECT_GT (rig.total(), before);
}

TEST (WaveScopeModel, SilenceDrawsNothingAndAbandonsTheSweep)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::function<float (long)> quietSignals[] {
        constant (0.0f),
        sine (1000.0, 0.9e-4),
        [=] (long n) { return n % 7 == 0 ? nan : 5.0e-5f; },      // a non-finite sample is not loud
        [=] (long n) { return n % 5 == 0 ? -inf : 0.0f; },
    };
    for (size_t i = 0; i < std::size (quietSignals); ++i)
    {
        ScopeRig rig;
        rig.play (100, sine (1000.0, 0.8)); // a sweep under way
        ASSERT_GT (rig.model.getSweepPosition(), 0);
        const auto before = rig.total();

        rig.play (200, quietSignals[i]);
        EXPECT_EQ (rig.total(), before) << i;
        EXPECT_EQ (rig.model.getSweepPosition(), -1) << i;
    }

    // Silence from the start leaves the glass black and asks for no repaint.
    ScopeRig idle;
    idle.play (400, constant (0.0f));
    EXPECT_EQ (idle.field().getPeak(), 0.0f);
    EXPECT_FALSE (idle.model.step (1.0 / 60.0));
}

TEST (WaveScopeModel, NonFiniteSamplesInALoudBlockDrawAsZero)
{
    ScopeRig rig;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    rig.play (300, [&] (long n) { return n % 2 == 0 ? 0.5f : nan; }); // waits, then sweeps
    ASSERT_GT (rig.model.getSweepPosition(), 0);
    // The beam jumps between 0.5 (row 48) and 0 (row 85) and never leaves that band.
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c)
        {
            if (r < 46 || r > 86)
            {
                ASSERT_EQ (rig.field().at (c, r), 0.0f) << c << "," << r;
            }
        }
    EXPECT_GT (rig.field().at (7, 84) + rig.field().at (7, 85), 0.0f); // the second point, a NaN
}

TEST (WaveScopeModel, TheTraceFadesWithA60MsHalfLifeThenAsksForOneLastRepaint)
{
    ScopeRig rig;
    rig.play (400, sine (1000.0, 0.8));
    const auto peak = rig.field().getPeak();
    ASSERT_GT (peak, 0.1f);

    EXPECT_TRUE (rig.model.step (0.06));
    EXPECT_NEAR (rig.field().getPeak(), 0.5f * peak, 0.01f * peak);

    // Non-finite or non-positive time fades nothing.
    for (const double dt : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        const auto now = rig.field().getPeak();
        EXPECT_TRUE (rig.model.step (dt));
        EXPECT_EQ (rig.field().getPeak(), now);
    }

    // Repaints while the trace shows, and once more on the frame that finds it gone, so the
    // image is cleared; then no more.
    const auto halfPeak = rig.field().getPeak();
    int frames = 0;
    bool lastWasBlank = false;
    while (frames < 1000 && rig.model.step (1.0 / 60.0))
    {
        ++frames;
        lastWasBlank = ! rig.field().isVisible();
    }
    EXPECT_TRUE (lastWasBlank);
    EXPECT_EQ (rig.field().getPeak(), 0.0f);
    EXPECT_NEAR (frames / 60.0, 0.06 * std::log2 (halfPeak * 255.0), 2.0 / 60.0);
    EXPECT_FALSE (rig.model.step (1.0 / 60.0));
}

TEST (WaveScopeModel, OverrunsReadTheWholeRingWithUpToFourTimesTheEnergy)
{
    // 2048 samples between two frames: the ring lapped four times. The timing the refresh
    // loop reports decides the density; without timing a lap is still noticed.
    struct Case
    {
        int expected;
        float density;
    };
    const Case cases[] { { 512, 1.0f }, { 1024, 2.0f }, { 1536, 3.0f }, { 2000, 2000.0f / 512.0f },
                         { 2048, 4.0f }, { -1, 1.0f } };

    double unitEnergy = 0.0;
    for (const auto& c : cases)
    {
        ScopeRig rig;
        rig.play (100, sine (1000.0, 0.8)); // a sweep under way, to be abandoned
        rig.model.getScreen().primary.clear();

        rig.write (2048, sine (750.0, 0.7));
        rig.frame (c.expected);
        EXPECT_FLOAT_EQ (rig.model.getIntensity(), 0.14f * c.density) << c.expected;
        if (unitEnergy == 0.0)
            unitEnergy = rig.total();
        EXPECT_NEAR (rig.total(), unitEnergy * c.density, 1e-3 * unitEnergy) << c.expected;
    }
    EXPECT_GT (unitEnergy, 1.0);
}
