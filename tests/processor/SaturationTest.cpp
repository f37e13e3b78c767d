#include <gtest/gtest.h>

#include "dsp/ParameterRamp.h"
#include "dsp/SaturationCurves.h"
#include "processor/stages/SaturationStage.h"
#include "support/Render.h"
#include "support/DispatchTargets.h"
#include "support/PlainSaturationStage.h"
#include "support/StageKit.h"

using namespace ParamID;

namespace
{
constexpr double kHostRate = 44100.0;
constexpr double kRate = 2.0 * kHostRate; // the stage runs oversampled

// The saturation stage on its own, in its frame, called directly at the processing rate.
struct SatBench
{
    SaturationStage stage;
    dsp::StageFrame frame;
    dsp::ScopeRing<1> scope;
    SaturationStage::Call call;

    SatBench (float drive, bool symmetric, bool bypassed = false) : call { drive, symmetric, bypassed }
    {
        frame.setRate (kRate);
        stage.prepare (kRate);
        frame.startAt (bypassed);
        stage.startPlayback (drive);
    }

    // Samples [from, to) of every channel through one call, in place.
    void runCall (stagekit::Channels& channels, int from, int to)
    {
        std::vector<float*> pointers;
        for (auto& c : channels)
            pointers.push_back (c.data() + from);
        juce::AudioBuffer<float> buffer (pointers.data(), (int) pointers.size(), to - from);
        stage.process (buffer, frame, call, scope);
    }

    void runBlocks (stagekit::Channels& channels, int from, int to, int blockSize = 256)
    {
        for (int start = from; start < to; start += blockSize)
            runCall (channels, start, std::min (to, start + blockSize));
    }

    stagekit::Channels run (stagekit::Channels channels, int blockSize = 256)
    {
        runBlocks (channels, 0, (int) channels[0].size(), blockSize);
        return channels;
    }
};

TEST (Saturation, DriveZeroSymmetricIsUnityUpTo20kHz)
{
    // The 20 kHz case would expose a treble loss from the anti-aliasing: merely averaging two
    // neighbouring samples at 88.2 kHz costs about 2.4 dB there. The amplitude of 0.01 keeps the
    // curve close to linear.
    for (double frequency : { 1000.0, 20000.0 })
    {
        SatBench bench (0.0f, true);
        const auto in = test::sine (frequency, kRate, (int) (0.2 * kRate), 0.01);
        const auto out = bench.run ({ in, in });
        const size_t from = in.size() / 2;
        for (int ch = 0; ch < 2; ++ch)
        {
            const double gainDb = test::toDb (test::toneAmplitude (out[(size_t) ch], frequency, kRate, from)
                                              / test::toneAmplitude (in, frequency, kRate, from));
            EXPECT_NEAR (gainDb, 0.0, 0.01) << frequency << " Hz, channel " << ch;
        }
    }
}

TEST (Saturation, AsymmetricCurveDcIsBlocked)
{
    SatBench bench (50.0f, false);
    const auto in = test::constant (0.5f, (int) (0.5 * kRate));
    const auto out = bench.run ({ in, in });
    for (const auto& channel : out)
    {
        EXPECT_GT (channel[10], 0.4f); // the step itself comes through
        // From above 0.4 to under 1e-3 is a fall of more than 52 dB within 0.3 s.
        EXPECT_LT (test::peak (channel, (size_t) (0.3 * kRate)), 1e-3);
    }
}

// A drive change glides, re-basing the anti-aliasing memory at every step: once there
// the output matches a stage that ran at the new drive all along (only the DC blocker's
// history differs).
TEST (Saturation, DriveChangeDoesNotClick)
{
    const int total = (int) (0.3 * kRate);
    const int change = (int) (0.2 * kRate) + 22; // near a crest of the 1 kHz sine
    const auto in = test::sine (1000.0, kRate, total, 0.5);

    SatBench reference (100.0f, true);
    const auto expected = reference.run ({ in, in });

    SatBench moved (0.0f, true);
    stagekit::Channels channels { in, in };
    moved.runBlocks (channels, 0, change);
    moved.call.drive = 100.0f;
    moved.runBlocks (channels, change, total);

    const int settled = change + dsp::rampLength (dsp::ParameterRamp::kSeconds, kRate);
    for (int ch = 0; ch < 2; ++ch)
    {
        double worst = 0.0;
        for (int i = settled; i < settled + 200; ++i)
            worst = std::max (worst, (double) std::abs (channels[(size_t) ch][(size_t) i] - expected[(size_t) ch][(size_t) i]));
        EXPECT_LT (worst, 0.01) << "channel " << ch;
    }
}

TEST (Saturation, ChannelsBeyondTheSecondGetThePlainCurve)
{
    for (bool symmetric : { true, false })
    {
        SatBench bench (60.0f, symmetric);
        const auto in = test::sine (300.0, kRate, (int) (0.5 * kRate), 0.8);
        const auto out = bench.run ({ in, in, in });

        // The expected value is built from the dsp functions alone: drive gain, curve, then
        // compensation. Agreement to 1e-6 at each sample leaves no room for a filter or a delay on
        // the third channel.
        const float k = dsp::saturationDriveGain (60.0f);
        const float comp = dsp::saturationCompensation (k);
        double worst = 0.0;
        for (size_t i = 0; i < in.size(); ++i)
            worst = std::max (worst, (double) std::abs (out[2][i] - dsp::saturationCurve (k * in[i], symmetric) * comp));
        EXPECT_LT (worst, 1e-6) << "symmetric " << symmetric;

        // Only the first two channels have the DC blocker.
        auto mean = [&] (const test::Signal& s)
        {
            // The second half holds 0.25 s, which is 75 whole cycles of 300 Hz. The sine averages
            // out and what remains is the offset added by the curve.
            double sum = 0.0;
            for (size_t i = s.size() / 2; i < s.size(); ++i)
                sum += s[i];
            return sum / (double) (s.size() - s.size() / 2);
        };
        EXPECT_LT (std::abs (mean (out[0])), 1e-3);
        // A symmetric curve gives a sine no offset, so only the asymmetric one can show that the
        // third channel keeps its DC.
        if (! symmetric)
        {
            EXPECT_GT (mean (out[2]), 0.02);
        }
    }
}

TEST (Saturation, ScopeShowsChannelZeroEveryCall)
{
    SatBench bench (100.0f, false, true); // bypassed: skipped from the first sample
    const auto& scope = bench.scope;
    const int counter = scope.blockCounter.load();

    test::Signal in (600);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.001f * (float) i;
    stagekit::Channels skipped { in, in };
    bench.runCall (skipped, 0, 600);
    EXPECT_EQ (skipped[0], in); // untouched
    EXPECT_EQ (scope.writeIndex.load(), 88);
    EXPECT_EQ (scope.blockCounter.load(), counter + 1);
    EXPECT_EQ (scope.read (0, 87), in[599]);
    EXPECT_EQ (scope.read (0, 88), in[88]);

    stagekit::Channels empty { {}, {} };
    bench.runCall (empty, 0, 0);
    EXPECT_EQ (scope.blockCounter.load(), counter + 2);
    EXPECT_EQ (scope.writeIndex.load(), 88);

    // Processing: the scope carries the saturated output.
    bench.call.bypassed = false;
    stagekit::Channels processed { in, in };
    bench.runCall (processed, 0, 100);
    EXPECT_NE (processed[0][99], in[99]);
    EXPECT_EQ (scope.read (0, 88 + 99), processed[0][99]);
    EXPECT_EQ (scope.writeIndex.load(), 188);
}

// Bypass crossfades to dry over 20 ms, then the stage is skipped; a lifted module fades
// out over 150 ms, stays out, and fades back in over 150 ms once dropped.
TEST (Saturation, BypassAndLiftFadesFollowTheFrame)
{
    const int ramp = (int) std::lround (0.02 * kRate);
    const int lift = (int) std::lround (0.15 * kRate);
    const int total = 3 * lift + 2000;
    const auto dryL = test::sine (220.0, kRate, total, 0.7);
    const auto dryR = test::sine (330.0, kRate, total, 0.6);

    SatBench wetBench (80.0f, false);
    const auto wet = wetBench.run ({ dryL, dryR });

    {
        SatBench bench (80.0f, false);
        bench.call.bypassed = true;
        const auto out = bench.run ({ dryL, dryR });
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& dry = ch == 0 ? dryL : dryR;
            EXPECT_LT (stagekit::worstMixError (out[(size_t) ch], wet[(size_t) ch], dry, 0, ramp,
                                                [&] (int j) { return stagekit::fadeOut (j, ramp); }), 2e-5);
            EXPECT_TRUE (std::equal (out[(size_t) ch].begin() + ramp, out[(size_t) ch].end(), dry.begin() + ramp));
        }
    }

    SatBench bench (80.0f, false);
    stagekit::Channels channels { dryL, dryR };
    bench.frame.lift.lifting = true;
    bench.runBlocks (channels, 0, 2 * lift);
    bench.frame.lift.lifting = false;
    const int dropAt = 2 * lift;
    bench.runBlocks (channels, dropAt, total);

    EXPECT_LT (stagekit::worstMixError (channels[0], wet[0], dryL, 0, lift,
                                        [&] (int j) { return stagekit::fadeOut (j, lift); }), 2e-5);
    EXPECT_TRUE (std::equal (channels[0].begin() + lift + 256, channels[0].begin() + dropAt, dryL.begin() + lift + 256));
    EXPECT_EQ (bench.scope.read (0, bench.scope.writeIndex.load() - 1), channels[0][(size_t) total - 1]);

    // Fading back in: the memories were idle while lifted and need a few samples to
    // catch up, after which the mix follows the fade.
    const auto fadeBack = [&] (int j) { return stagekit::fadeIn (j, lift); };
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& dry = ch == 0 ? dryL : dryR;
        const int settled = 16;
        auto shiftedWeight = [&] (int j) { return fadeBack (j + settled); };
        EXPECT_LT (stagekit::worstMixError (channels[(size_t) ch], wet[(size_t) ch], dry, dropAt + settled,
                                            lift - settled, shiftedWeight), 2e-3);
        EXPECT_TRUE (std::equal (channels[(size_t) ch].begin() + dropAt + lift + 1, channels[(size_t) ch].end(),
                                 wet[(size_t) ch].begin() + dropAt + lift + 1,
                                 [] (float a, float b) { return std::abs (a - b) < 2e-3f; }));
    }
}

// The block passes follow the per-sample stage with the C library's functions within
// 1e-6 (-120 dB) of each sample, or of the material's peak where the sample is small (the
// DC blocker still carries the louder samples before it): through a steady and a gliding
// drive, a change of curve and a bypass fade out and back in, at odd block sizes, on every
// dispatch target.
TEST (Saturation, BlockPassesFollowThePlainStageOnEveryDispatchTarget)
{
    constexpr double kBound = 1e-6;
    juce::ScopedNoDenormals flush; // as on the audio thread
    const auto material = stagekit::harshMaterial (kRate);
    const int length = (int) material.size();
    const float peak = (float) std::max (test::peak (material.left), test::peak (material.right));
    const int blockSizes[] { 256, 1, 7, 300, 2048, 33 };

    // The controls from a share of the material on.
    auto callAt = [length] (int sample) {
        const double t = (double) sample / length;
        return SaturationStage::Call { t < 0.2 || t >= 0.8 ? 30.0f : 100.0f, t >= 0.4, t >= 0.55 && t < 0.65 };
    };

    test::forEachDispatchTarget ([&] {
        SatBench fast (30.0f, false);
        test::PlainSaturationStage plain;
        dsp::StageFrame plainFrame;
        plainFrame.setRate (kRate);
        plain.prepare (kRate);
        plainFrame.startAt (false);
        plain.startPlayback (30.0f);

        stagekit::Channels out { material.left, material.right };
        stagekit::Channels expected = out;
        for (int start = 0, b = 0; start < length; ++b)
        {
            const int end = std::min (length, start + blockSizes[b % (int) std::size (blockSizes)]);
            fast.call = callAt (start);
            fast.runCall (out, start, end);
            float* pointers[2] { expected[0].data() + start, expected[1].data() + start };
            juce::AudioBuffer<float> buffer (pointers, 2, end - start);
            plain.process (buffer, plainFrame, callAt (start));
            start = end;
        }

        for (size_t ch = 0; ch < 2; ++ch)
        {
            double worst = 0.0;
            size_t worstAt = 0;
            for (size_t i = 0; i < out[ch].size(); ++i)
            {
                const double ratio = std::abs ((double) out[ch][i] - (double) expected[ch][i])
                                     / (kBound * std::max (std::abs ((double) expected[ch][i]), (double) peak));
                if (! (ratio <= worst))
                {
                    worst = ratio;
                    worstAt = i;
                }
            }
            EXPECT_LE (worst, 1.0) << "channel " << ch << " at sample " << worstAt;
        }
    });
}
} // namespace

namespace
{
constexpr double kPipelineRate = 48000.0;
const dsp::StageOrder kLateSaturation { kPostWidthStage, kPreWidthStage, kFetStage, kSaturationStage, kOptoStage };

// Inside the real pipeline, late in the chain: "ODD" keeps to odd harmonics, "EVEN"
// adds a second harmonic of 0.2 · u / 2 relative to the fundamental for a small argument u.
TEST (SaturationInPipeline, CurvesGiveTheirHarmonicsInAnyOrder)
{
    struct Case
    {
        float drive;
        bool symmetric;
        // Only the sign of h1Gain is used: a positive value asks for a fundamental at unity gain,
        // a negative one skips that check. The h2 limits apply to the ratio of second harmonic to
        // fundamental.
        double amplitude, h1Gain, h2Low, h2High;
    };
    // The 0.5 has to match the amplitude of the driven cases. The expected ratio 0.2 · u / 2 is
    // 0.1 · u, and the limits 0.09 · u and 0.11 · u allow 10 % either way.
    const double u = 0.5 * dsp::saturationDriveGain (50.0f);
    for (const Case k : { Case { 0.0f, true, 0.1, 1.0, 0.0, 1e-5 },
                          Case { 50.0f, true, 0.5, -1.0, 0.0, 1e-4 },
                          Case { 50.0f, false, 0.5, -1.0, 0.09 * u, 0.11 * u } })
    {
        DualCompProcessor p;
        stagekit::neutralRack (p, kLateSaturation);
        // The neutral rack comes first, so that these calls have the last word on the saturation
        // settings.
        test::setParam (p, SAT_BYPASS, 0.0f);
        test::setParam (p, DRIVE, k.drive);
        test::setParam (p, SAT_TYPE, k.symmetric ? 1.0f : 0.0f);
        test::prepare (p, kPipelineRate, 480);

        const auto in = test::sine (1000.0, kPipelineRate, (int) (0.5 * kPipelineRate), k.amplitude);
        const auto out = stagekit::alignedOutput (p, test::process (p, test::dual (in), 480));
        // The window is 9600 samples, 200 cycles of 1 kHz and 400 of 2 kHz, so neither tone leaks
        // into the other's measurement.
        const size_t from = (size_t) (0.25 * kPipelineRate), to = from + (size_t) (0.2 * kPipelineRate); // whole cycles
        const double h1 = test::toneAmplitude (out.left, 1000.0, kPipelineRate, from, to);
        const double h2 = test::toneAmplitude (out.left, 2000.0, kPipelineRate, from, to);
        if (k.h1Gain > 0.0)
        {
            EXPECT_NEAR (test::toDb (h1 / k.amplitude), 0.0, 0.01);
        }
        EXPECT_GE (h2 / h1, k.h2Low) << "drive " << k.drive << " symmetric " << k.symmetric;
        EXPECT_LE (h2 / h1, k.h2High) << "drive " << k.drive << " symmetric " << k.symmetric;
        // Both inputs are the same signal, so the channels must agree bit for bit.
        EXPECT_EQ (out.left, out.right);
    }
}

TEST (SaturationInPipeline, HarshMaterialAtTheExtremesStaysBounded)
{
    const auto material = stagekit::harshMaterial (kPipelineRate);
    for (float drive : { 0.0f, 100.0f })
        for (bool symmetric : { true, false })
        {
            DualCompProcessor p;
            stagekit::neutralRack (p, kLateSaturation);
            test::setParam (p, SAT_BYPASS, 0.0f);
            test::setParam (p, DRIVE, drive);
            test::setParam (p, SAT_TYPE, symmetric ? 1.0f : 0.0f);
            test::prepare (p, kPipelineRate, 512);

            const auto out = test::process (p, material, 512);
            for (const auto* channel : { &out.left, &out.right })
            {
                // Checked apart from the peak because comparisons with NaN are false, so a running
                // maximum can pass over one.
                EXPECT_TRUE (stagekit::allFinite (*channel));
                EXPECT_LT (test::peak (*channel), 3.0) << "drive " << drive << " symmetric " << symmetric;
            }
        }
}
} // namespace
