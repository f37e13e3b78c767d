#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <xmmintrin.h>

#include "dsp/OptoCell.h"
#include "support/PlainOptoCell.h"

namespace
{
constexpr float kRate = 96000.0f;
constexpr double kPi = 3.14159265358979323846;

int samples (double seconds) { return (int) std::lround (seconds * kRate); }

// Feeds the magnitude of a 1 kHz tone of the given peak for a while.
void feedTone (dsp::OptoCell& cell, float amplitude, double seconds, float thresholdDb)
{
    for (int i = 0; i < samples (seconds); ++i)
        cell.process (amplitude * (float) std::abs (std::sin (2.0 * kPi * 1000.0 * i / kRate)), thresholdDb, 0.0f);
}

// Gain reduction over a stretch of silence, one reading per millisecond.
std::vector<float> releaseCurve (dsp::OptoCell& cell, double seconds, float thresholdDb)
{
    std::vector<float> curve;
    for (int i = 0; i < samples (seconds); ++i)
    {
        cell.process (0.0f, thresholdDb, 0.0f);
        if (i % samples (0.001) == 0)
            curve.push_back (cell.gainReductionDb);
    }
    return curve;
}
} // namespace

// Threshold −40 dB and a full-scale tone: the follower sits just under full scale and the
// reduction heads for (−40 − L) · 2/3, about 26 dB, on the 10 ms attack.
TEST (OptoCell, FullScaleToneAtFullPeakReductionReachesAbout26Db)
{
    dsp::OptoCell cell;
    cell.setRate (kRate);

    feedTone (cell, 1.0f, 0.020, -40.0f);
    const float after20ms = cell.gainReductionDb;
    feedTone (cell, 1.0f, 0.040, -40.0f);
    const float after60ms = cell.gainReductionDb;
    feedTone (cell, 1.0f, 0.440, -40.0f);

    const float levelDb = 20.0f * std::log10 (cell.level);
    EXPECT_LT (levelDb, 0.0f);
    EXPECT_GT (levelDb, -2.0f);
    EXPECT_NEAR (cell.gainReductionDb, (-40.0f - levelDb) * 2.0f / 3.0f, 0.5f);
    EXPECT_NEAR (cell.gainReductionDb, -26.0f, 1.0f);
    EXPECT_LT (after20ms, -20.0f);
    EXPECT_NEAR (after60ms, cell.gainReductionDb, 1.0f);
}

// 5 s of 10 dB reduction charge the memory: half the reduction then releases on the fast
// path and half over about 1.25 s. A 50 ms burst leaves the memory near 0 and lets go fast.
TEST (OptoCell, ReleaseSlowsAfterLongHeavyReduction)
{
    // A steady level of 0 dB at a −15 dB threshold asks for exactly 10 dB.
    const float threshold = -15.0f;
    auto hold = [&] (dsp::OptoCell& cell, double seconds) {
        for (int i = 0; i < samples (seconds); ++i)
            cell.process (1.0f, threshold, 0.0f);
    };

    dsp::OptoCell longCell;
    longCell.setRate (kRate);
    hold (longCell, 5.0);
    EXPECT_NEAR (longCell.gainReductionDb, -10.0f, 0.05f);
    EXPECT_GT (longCell.memory, 0.98f);
    const auto longRelease = releaseCurve (longCell, 3.0, threshold);

    dsp::OptoCell shortCell;
    shortCell.setRate (kRate);
    hold (shortCell, 0.05);
    EXPECT_LT (shortCell.memory, 0.06f);
    const auto shortRelease = releaseCurve (shortCell, 3.0, threshold);

    // Two slopes: the first 200 ms recover about half (the fast path); the rest falls
    // with a time constant near 1.25 s.
    EXPECT_GT (longRelease[200], -6.5f);
    EXPECT_LT (longRelease[200], -3.5f);
    const double tailTau = 1.0 / std::log (longRelease[500] / longRelease[1500]);
    EXPECT_NEAR (tailTau, 1.25, 0.15);
    const double earlySlope = (longRelease[50] - longRelease[0]) / 0.05;
    const double lateSlope = (longRelease[1000] - longRelease[950]) / 0.05;
    EXPECT_GT (earlySlope, 8.0 * lateSlope);

    // The short burst is nearly gone after 300 ms and long gone after a second.
    EXPECT_GT (shortRelease[300], -0.5f);
    EXPECT_GT (shortRelease[1000], -0.05f);
    EXPECT_LT (longRelease[1000], -1.5f);
}

TEST (OptoCell, MemoryFadesOnceTheReductionIsLight)
{
    dsp::OptoCell cell;
    cell.setRate (kRate);
    for (int i = 0; i < samples (5.0); ++i)
        cell.process (1.0f, -15.0f, 0.0f);
    releaseCurve (cell, 3.0, -15.0f); // reduction under 1 dB by now
    const float m0 = cell.memory;
    releaseCurve (cell, 5.0, -15.0f);
    EXPECT_NEAR (cell.memory / m0, std::exp (-1.0f), 0.01f);
}

// Minutes after the last reduction the cell is exactly at rest again, with denormals
// flushed as the processor runs it (the memory's discharge step used to underflow and leave
// it near 3e-33 for ever), and its resting shortcut gives what the recursion gives.
TEST (OptoCell, MemoryDischargesToExactlyZeroAndTheCellRestsAgain)
{
    const auto mode = _mm_getcsr();
    _mm_setcsr (mode | 0x8040); // flush-to-zero and denormals-are-zero
    dsp::OptoCell cell;
    cell.setRate (kRate);
    feedTone (cell, 1.0f, 3.0, -30.0f);
    ASSERT_GT (cell.memory, 0.5f);

    // 10 minutes of silence: the memory falls by e every 5 s.
    std::vector<float> silence (4096, 0.0f), makeup (4096, 0.0f), gains (4096), scratch (4096);
    for (int done = 0; done < samples (600.0); done += 4096)
        cell.processBlock (silence.data(), makeup.data(), -30.0f, gains.data(), scratch.data(), 4096);
    EXPECT_EQ (cell.memory, 0.0f);
    EXPECT_EQ (cell.fast, 0.0f);
    EXPECT_EQ (cell.slow, 0.0f);
    EXPECT_EQ (cell.gainReductionDb, 0.0f);

    dsp::OptoCell plain = cell;
    cell.processBlock (silence.data(), makeup.data(), -30.0f, gains.data(), scratch.data(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (gains[(size_t) i], plain.process (0.0f, -30.0f, 0.0f));
    _mm_setcsr (mode);
}

// A new rate starts the cell at rest with every constant, the slow release included,
// worked out for that rate: it then behaves as a cell made at the new rate.
TEST (OptoCell, NewRateGivesAFreshCellAtThatRate)
{
    dsp::OptoCell moved;
    moved.setRate (kRate / 2.0f);
    feedTone (moved, 0.5f, 0.2, -30.0f);
    moved.setRate (kRate / 2.0f);
    for (int i = 0; i < 100; ++i)
        moved.process (0.0f, -30.0f, 0.0f); // slow release now on its base time at the old rate
    moved.setRate (kRate);
    EXPECT_EQ (moved.level, 0.0f);
    EXPECT_EQ (moved.memory, 0.0f);
    EXPECT_EQ (moved.slow, 0.0f);

    dsp::OptoCell fresh;
    fresh.setRate (kRate);

    // Light reduction (under 1 dB) never charges the memory, so the slow release keeps
    // its base time, and the slow path must run at the new rate's speed from the start.
    for (int i = 0; i < samples (0.5); ++i)
    {
        const float v = i < samples (0.2) ? 0.011f : 0.0f;
        ASSERT_EQ (moved.process (v, -40.0f, 3.0f), fresh.process (v, -40.0f, 3.0f)) << i;
        ASSERT_EQ (moved.slow, fresh.slow) << i;
    }
    EXPECT_LT (fresh.slow, -0.05f);
}

TEST (OptoCell, MakeUpAddsToTheGainOnly)
{
    dsp::OptoCell a, b;
    a.setRate (kRate);
    b.setRate (kRate);
    for (int i = 0; i < 2000; ++i)
    {
        const float ga = a.process (0.7f, -20.0f, 0.0f);
        const float gb = b.process (0.7f, -20.0f, 12.0f);
        ASSERT_NEAR (gb / ga, std::pow (10.0f, 12.0f / 20.0f), 1e-4f);
    }
    EXPECT_EQ (a.gainReductionDb, b.gainReductionDb);
}

// The block form replaces the C library's log and exp with vector ones and nothing else.
// On noise bursts from -60 to +12 dBFS, heavy enough to charge the memory and release
// through silence, in chunks of any length, every gain stays within 2e-6 relative
// (-114 dB) of the per-sample form's: two conversions in series, each within 1e-6, the
// log's error reaching the gain through the 3:1 slope (1.03e-6 measured at -40 dB).
TEST (OptoCell, BlockFormFollowsThePerSampleFormWithin2e6Relative)
{
    std::mt19937 random (21);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const int total = samples (4.0);
    std::vector<float> magnitudes ((size_t) total), makeup ((size_t) total);
    for (int i = 0; i < total; ++i)
    {
        const double t = (double) i / kRate;
        const double db = std::fmod (t, 1.0) < 0.7 ? -60.0 + 72.0 * std::fmod (t * 1.3, 1.0) : -200.0;
        magnitudes[(size_t) i] = (float) std::pow (10.0, db / 20.0) * std::abs (noise (random));
        makeup[(size_t) i] = (float) (6.0 * std::sin (t));
    }

    for (const float thresholdDb : { -40.0f, -12.0f, 0.0f })
    {
        SCOPED_TRACE (thresholdDb);
        dsp::OptoCell plain, block;
        plain.setRate (kRate);
        block.setRate (kRate);
        std::vector<float> gains ((size_t) total), scratch (256);
        const int chunks[] { 1, 7, 256, 100, 33 };
        float worst = 0.0f;
        for (int start = 0, c = 0; start < total; ++c)
        {
            const int n = std::min (chunks[c % 5], total - start);
            block.processBlock (magnitudes.data() + start, makeup.data() + start, thresholdDb, gains.data() + start,
                                scratch.data(), n);
            for (int i = start; i < start + n; ++i)
            {
                const float want = plain.process (magnitudes[(size_t) i], thresholdDb, makeup[(size_t) i]);
                worst = std::max (worst, std::abs (gains[(size_t) i] - want) / want);
            }
            start += n;
        }
        EXPECT_LE (worst, 2e-6f);
        EXPECT_NEAR (block.memory, plain.memory, 1e-5f);
    }
}

// The per-sample cell against its steps spelled out, bit for bit, on a level that sweeps
// the reduction from nothing through the memory's full-charge point (6 dB) to about 26 dB
// and back, slowly and on noise, so that every branch of the memory sees values on both
// sides of its thresholds, at two rates.
TEST (OptoCell, PerSampleStepsEqualTheirPlainFormBitForBit)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (0.0f, 1.0f);
    for (const double rate : { 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        dsp::OptoCell cell, plain;
        cell.setRate (rate);
        plain.setRate (rate);
        const int total = (int) (3.0 * rate);
        int mismatches = 0;
        for (int i = 0; i < total && mismatches == 0; ++i)
        {
            const double t = (double) i / rate;
            const float sweep = (float) std::pow (10.0, (-44.0 + 44.0 * std::abs (std::sin (kPi * t / 1.5))) / 20.0);
            const float v = sweep * (i % 3 == 0 ? noise (random) : 1.0f);
            const float gain = cell.process (v, -40.0f, 3.0f);
            const float want = test::plainOptoStep (plain, v, -40.0f, 3.0f);
            mismatches += gain != want || cell.memory != plain.memory || cell.fast != plain.fast
                          || cell.slow != plain.slow || cell.gainReductionDb != plain.gainReductionDb;
        }
        EXPECT_EQ (mismatches, 0);
        EXPECT_GT (plain.memory, 0.5f); // the memory was charged well past the shortcut's point
    }
}
