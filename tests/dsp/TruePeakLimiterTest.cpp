#include "dsp/TruePeakKernel.h"
#include "dsp/TruePeakLimiter.h"
#include "support/PlainTruePeakLimiter.h"

#include "support/DispatchTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

using Signal = std::vector<float>;

Signal tone (double frequency, double rate, int numSamples, double amplitude, double phase = 0.0)
{
    Signal s ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        s[(size_t) i] = (float) (amplitude * std::sin (2.0 * kPi * frequency * i / rate + phase));
    return s;
}

double toDb (double gain) { return 20.0 * std::log10 (gain); }

// Runs a limiter over whole signals in blocks, returning the smallest gain of each block.
template <typename Limiter>
std::vector<float> run (Limiter& limiter, std::vector<Signal>& audio, int blockSize, bool on, float ceilingDb)
{
    // One entry per block, so back() tells how far the limiter was still pulling down at the end
    // of the signal.
    std::vector<float> smallest;
    const int total = (int) audio[0].size();
    for (int start = 0; start < total; start += blockSize)
    {
        // A mono signal has no second buffer; the channel count passed to process goes with the
        // null pointer.
        float* channels[2] { audio[0].data() + start, audio.size() > 1 ? audio[1].data() + start : nullptr };
        smallest.push_back (limiter.process (channels, (int) audio.size(), std::min (blockSize, total - start), on,
                                             ceilingDb));
    }
    return smallest;
}

// 8x interpolated peak of a signal over [from, to), with the limiter's own interpolator.
double interpolatedPeak (const Signal& s, int from, int to)
{
    const auto kernel = dsp::designTruePeakKernel();
    double peak = 0.0;
    // The filter reads 23 samples back, so an earlier start is moved up to the first full window.
    for (int n = std::max (from, 23); n < to; ++n)
    {
        // No branch lands exactly on a sample, so the centre sample is compared separately, as the
        // detector does.
        peak = std::max (peak, (double) std::abs (s[(size_t) (n - 12)]));
        for (const auto& branch : kernel)
        {
            double acc = 0.0;
            for (int j = 0; j < 24; ++j)
                acc += (double) branch[(size_t) j] * s[(size_t) (n - j)];
            peak = std::max (peak, std::abs (acc));
        }
    }
    return peak;
}
} // namespace

TEST (TruePeakKernel, UnityAtDcAndLinearPhase)
{
    const auto kernel = dsp::designTruePeakKernel();
    for (const auto& branch : kernel)
    {
        // A branch sum other than 1 would misread a constant signal, and by a different amount per
        // branch, which would look like ripple.
        double sum = 0.0;
        for (float tap : branch)
            sum += tap;
        EXPECT_NEAR (sum, 1.0, 1e-6);
    }
    // Branch b mirrors branch 7 - b.
    for (int b = 0; b < 8; ++b)
        for (int j = 0; j < 24; ++j)
            EXPECT_NEAR (kernel[(size_t) b][(size_t) j], kernel[(size_t) (7 - b)][(size_t) (23 - j)], 1e-6);
}

// Branch b, applied to the 24 newest samples, estimates the signal (b + 0.5) / 8 of a
// sample after the one 12 samples back: exactly through the band that music lives in.
TEST (TruePeakKernel, InterpolatesBetweenSamples)
{
    const auto kernel = dsp::designTruePeakKernel();
    for (double frequency : { 1000.0, 8000.0, 14000.0 })
    {
        const double rate = 48000.0;
        const auto s = tone (frequency, rate, 200, 1.0, 0.3);
        double worst = 0.0;
        // The first window that holds 24 real samples ends at 23.
        for (int n = 23; n < 200; ++n)
            for (int b = 0; b < 8; ++b)
            {
                double acc = 0.0;
                for (int j = 0; j < 24; ++j)
                    acc += (double) kernel[(size_t) b][(size_t) j] * s[(size_t) (n - j)];
                // Branch 0 sits 1/16 of a sample after the centre and branch 7 sits 15/16 after
                // it, so the eight points are evenly spaced across sample boundaries too.
                const double t = n - 12 + (b + 0.5) / 8.0;
                worst = std::max (worst, std::abs (acc - std::sin (2.0 * kPi * frequency * t / rate + 0.3)));
            }
        EXPECT_LT (worst, 2e-3) << frequency << " Hz";
    }
}

// What 24 taps cannot place in time near the top of the band, every branch over-reads:
// a component there never looks quieter to the detector than it is.
TEST (TruePeakKernel, ReadsHighRatherThanLowNearNyquist)
{
    const auto kernel = dsp::designTruePeakKernel();
    // In cycles per sample, where 0.5 is Nyquist; at 48 kHz the sweep runs from about 14.9 to 22.6
    // kHz.
    for (double f = 0.31; f <= 0.47; f += 0.005)
        for (int b = 0; b < 8; ++b)
        {
            // Real and imaginary parts of the branch's frequency response at f; their hypotenuse
            // is the gain, whatever the phase error.
            double re = 0.0, im = 0.0;
            for (int j = 0; j < 24; ++j)
            {
                re += kernel[(size_t) b][(size_t) j] * std::cos (2.0 * kPi * f * j);
                im -= kernel[(size_t) b][(size_t) j] * std::sin (2.0 * kPi * f * j);
            }
            EXPECT_GE (std::hypot (re, im), 1.0) << f << " cycles/sample, branch " << b;
        }
}

TEST (TruePeakLimiter, LookaheadAndDelayFollowTheHostRate)
{
    struct Case
    {
        double rate;
        int lookahead;
        int delay;
    };
    // The lookahead is 1 ms rounded to whole samples and at least 1: 44.1 gives 44, 1.499 gives 1,
    // 1.5 gives 2 and a rate of 0 still gives 1. The delay is 13 samples more, so 44 becomes 57.
    for (const auto& c : { Case { 44100.0, 44, 57 }, Case { 48000.0, 48, 61 }, Case { 96000.0, 96, 109 },
                           Case { 1499.0, 1, 14 }, Case { 1500.0, 2, 15 }, Case { 0.0, 1, 14 } })
    {
        EXPECT_EQ (dsp::TruePeakLimiter::lookaheadFor (c.rate), c.lookahead) << c.rate;
        EXPECT_EQ (dsp::TruePeakLimiter::delayFor (c.rate), c.delay) << c.rate;
    }
    dsp::TruePeakLimiter limiter;
    limiter.prepare (44100.0, 2);
    EXPECT_EQ (limiter.getDelay(), 57);
}

TEST (TruePeakLimiter, OffIsAPureDelay)
{
    dsp::TruePeakLimiter limiter;
    limiter.prepare (48000.0, 2);
    std::mt19937 random (7);
    // Far above the -12 dB ceiling, so any limiting while switched off would change the samples.
    std::uniform_real_distribution<float> loud (-4.0f, 4.0f);
    std::vector<Signal> audio (2, Signal (3000));
    for (auto& channel : audio)
        for (auto& x : channel)
            x = loud (random);
    const auto input = audio;

    // The block size of 333 does not divide 3000, so the delay also has to carry over uneven block
    // ends.
    for (float smallest : run (limiter, audio, 333, false, -12.0f))
        EXPECT_EQ (smallest, 1.0f);
    // At 48 kHz the delay is 48 + 13 = 61 samples: that much silence first, then the input bit for
    // bit.
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 3000; ++n)
            ASSERT_EQ (audio[(size_t) ch][(size_t) n], n < 61 ? 0.0f : input[(size_t) ch][(size_t) (n - 61)]) << n;
}

TEST (TruePeakLimiter, SteadyFullScaleToneSettlesAtTheCeilingLessTheMargin)
{
    dsp::TruePeakLimiter limiter;
    limiter.prepare (48000.0, 2);
    limiter.startAtCeiling (-1.0f);
    std::vector<Signal> audio (2, tone (997.0, 48000.0, 48000, 1.0));
    run (limiter, audio, 512, true, -1.0f);

    const double margin = toDb (dsp::TruePeakLimiter::kMarginLin);
    EXPECT_NEAR (margin, -0.15, 1e-4);
    // Only the second half counts, which leaves half a second for the gain to settle.
    const double settled = toDb (interpolatedPeak (audio[0], 24000, 48000));
    EXPECT_NEAR (settled, -1.0 + margin, 0.01);
    EXPECT_LT (toDb (interpolatedPeak (audio[0], 0, 48000)), -1.0 + 0.005); // not even the onset overshoots
}

// An fs/4 sine at 45 degrees: every sample sits at 0.707 of the true peak.
TEST (TruePeakLimiter, CatchesInterSamplePeaksNoSampleShows)
{
    const double amplitude = 1.2;
    // A quarter of the sample rate with a 45 degree phase puts the samples at ±1.2 · 0.707, about
    // 0.85, on both sides of each peak.
    std::vector<Signal> audio (1, tone (12000.0, 48000.0, 48000, amplitude, kPi / 4.0));
    float loudestSample = 0.0f;
    for (float x : audio[0])
        loudestSample = std::max (loudestSample, std::abs (x));
    // Proves the premise: a detector that looks at samples alone would see nothing above the 0 dB
    // ceiling.
    ASSERT_LT (loudestSample, 1.0f);

    const double detectedIn = interpolatedPeak (audio[0], 1000, (int) audio[0].size()); // past the onset
    // The peak lies midway between two samples and the nearest branches 1/16 of a sample beside
    // it, which is 5.6 degrees here: cos (5.6°) · 1.2 gives about 1.194.
    ASSERT_GT (detectedIn, 1.15); // the 8x grid sees the true peak to within 0.05 dB

    dsp::TruePeakLimiter limiter;
    limiter.prepare (48000.0, 1);
    const auto smallest = run (limiter, audio, 480, true, 0.0f);

    // The gain aims at the ceiling less the margin, measured against the detected peak rather than
    // the real one: 0.983 / 1.194, about 0.82.
    EXPECT_NEAR (toDb (smallest.back()), toDb (dsp::TruePeakLimiter::kMarginLin / detectedIn), 0.005);
    EXPECT_NEAR (toDb (interpolatedPeak (audio[0], 43200, (int) audio[0].size())),
                 toDb (dsp::TruePeakLimiter::kMarginLin), 0.005);
    double outputSamplePeak = 0.0;
    for (size_t n = 43200; n < audio[0].size(); ++n)
        outputSamplePeak = std::max (outputSamplePeak, (double) std::abs (audio[0][n]));
    // This bound does not use the interpolator. With the known phase, sample peak times sqrt 2 is
    // the real peak, and the 0.15 dB margin has to cover the roughly 0.04 dB the 8x grid misses.
    EXPECT_LT (outputSamplePeak * std::sqrt (2.0), 1.0); // the true peak of the output is under the ceiling
}

TEST (TruePeakLimiter, SwitchingOffForgetsTheReduction)
{
    dsp::TruePeakLimiter limiter;
    limiter.prepare (48000.0, 1);
    std::vector<Signal> loud (1, tone (1000.0, 48000.0, 4800, 4.0));
    // A peak of 4 needs a gain of about 0.983 / 4 = 0.25, so the limiter is deep in reduction when
    // it is switched off.
    EXPECT_LT (run (limiter, loud, 4800, true, 0.0f).back(), 0.3f);

    // 64 samples outlast the 61-sample delay, so the loud tone has left the delay line before
    // limiting resumes.
    std::vector<Signal> gap (1, Signal (64));
    run (limiter, gap, 64, false, 0.0f);

    // Quiet again: had the reduction been kept, the release would still be under way.
    std::vector<Signal> quiet (1, tone (1000.0, 48000.0, 480, 0.1));
    // The smallest gain over the block is exactly 1, so not even its first samples carry a
    // remnant.
    EXPECT_EQ (run (limiter, quiet, 480, true, 0.0f).back(), 1.0f);
}

// After a reduction the float one-pole release creeps towards 1 in ever smaller steps,
// until (1 - g) times its coefficient rounds to nothing just under unity: there the gain
// must become exactly 1, or a quiet passage would stay 0.0012 dB down and the meter with it.
TEST (TruePeakLimiter, ReleaseEndsAtExactlyUnityAfterABurst)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        dsp::TruePeakLimiter limiter;
        limiter.prepare (rate, 1);
        std::vector<Signal> burst (1, tone (1000.0, rate, (int) (0.1 * rate), 4.0));
        ASSERT_LT (run (limiter, burst, 512, true, 0.0f).back(), 0.3f);

        // Three seconds of a quiet tone: the release has long run its course by the last block.
        const int quietLength = (int) (3.0 * rate);
        std::vector<Signal> quiet (1, tone (440.0, rate, quietLength, 0.1));
        const auto input = quiet[0];
        const auto smallest = run (limiter, quiet, 512, true, 0.0f);
        EXPECT_EQ (smallest.back(), 1.0f); // the meter reads 0 dB
        const int delay = limiter.getDelay();
        for (int n = quietLength - 512; n < quietLength; ++n)
            ASSERT_EQ (quiet[0][(size_t) n], input[(size_t) (n - delay)]) << n; // unity gain, exactly
    }
}

// The vectorised detector, the held minimum, the gain follower and the quiet-chunk and
// settled-gain shortcuts must leave every sample exactly as the plain per-sample algorithm
// does, on every instruction set the kernels dispatch to.
TEST (TruePeakLimiter, MatchesThePlainAlgorithmSampleForSample)
{
    test::forEachDispatchTarget ([] {
    struct Case
    {
        double rate;
        int preparedChannels;
        int passedChannels;
    };
    for (const auto& c : { Case { 44100.0, 2, 2 }, Case { 48000.0, 1, 1 }, Case { 48000.0, 2, 1 },
                           Case { 96000.0, 2, 2 }, Case { 1000.0, 2, 2 } })
    {
        SCOPED_TRACE (c.rate);
        dsp::TruePeakLimiter fast;
        test::PlainTruePeakLimiter plain;
        fast.prepare (c.rate, c.preparedChannels);
        plain.prepare (c.rate, c.preparedChannels);

        std::mt19937 random (11);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const int total = 24000;
        std::vector<Signal> audio (2, Signal ((size_t) total));
        for (int n = 0; n < total; ++n)
        {
            // Bursts from -40 dB up to +8 dB over a tone, with quiet gaps and silences that
            // the shortcuts take, then a quiet tail long enough for releases to end at unity.
            const double envelope = std::pow (10.0, (-40.0 + 48.0 * (0.5 + 0.5 * std::sin (n * 0.0021))) / 20.0);
            const int phase = (n / 1500) % 4;
            const double gate = n >= 18000 ? 0.002 : phase == 2 ? 0.01 : phase == 3 && n % 6000 > 5000 ? 0.0 : 1.0;
            for (int ch = 0; ch < 2; ++ch)
                audio[(size_t) ch][(size_t) n] =
                    (float) (gate * envelope * (0.6 * std::sin (n * (0.05 + 0.3 * ch)) + 0.4 * noise (random)));
        }
        auto reference = audio;

        const int blockSizes[] { 1, 17, 64, 100, 512, 1000, 3 };
        int start = 0;
        for (int block = 0; start < total; ++block)
        {
            const int n = std::min (blockSizes[block % 7], total - start);
            const bool on = (block % 11) != 5 || start >= 18000;
            const float ceiling = block % 13 < 6 ? -1.0f : -6.5f;
            float* fastChannels[2] { audio[0].data() + start, audio[1].data() + start };
            float* plainChannels[2] { reference[0].data() + start, reference[1].data() + start };
            const float fastGain = fast.process (fastChannels, c.passedChannels, n, on, ceiling);
            const float plainGain = plain.process (plainChannels, c.passedChannels, n, on, ceiling);
            ASSERT_EQ (fastGain, plainGain) << "block " << block;
            start += n;
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < total; ++n)
                ASSERT_EQ (audio[(size_t) ch][(size_t) n], reference[(size_t) ch][(size_t) n]) << ch << ":" << n;
    }
    });
}
