#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "processor/PluginProcessor.h"
#include "processor/character/CharacterStage.h"
#include "support/DispatchTargets.h"
#include "support/PlainCharacterBlocks.h"
#include "support/PlainCharacterStage.h"
#include "support/Render.h"
#include "support/Spectrum.h"
#include "support/StageKit.h"

namespace
{
constexpr double kHostRate = 44100.0;
constexpr double kRate = 88200.0; // the processing rate at 2x

test::Signal noise (int numSamples, float amplitude, unsigned seed = 1)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    test::Signal s ((size_t) numSamples);
    for (auto& v : s)
        v = dist (rng);
    return s;
}

test::Signal plus (test::Signal s, float offset)
{
    for (auto& v : s)
        v += offset;
    return s;
}

test::Signal minus (const test::Signal& a, const test::Signal& b)
{
    test::Signal d (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - b[i];
    return d;
}

double largestStep (const test::Signal& s, size_t from, size_t to)
{
    double m = 0.0;
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, s.size()); ++i)
        m = std::max (m, (double) std::abs (s[i] - s[i - 1]));
    return m;
}

double mean (const test::Signal& s, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += s[i];
    return sum / (double) (to - from);
}

// The character stage on its own, fed a working buffer at the processing rate, block by
// block.
struct CharacterBench
{
    CharacterStage stage;
    CharacterStage::Call call;

    explicit CharacterBench (bool zapOn = true, float glue = 0.0f, float smear = 0.0f, float push = 0.0f)
    {
        call.zapOn = zapOn;
        amounts (glue, smear, push);
        restart();
    }

    // The controls in their own units, 0 … 100.
    void amounts (float glue, float smear, float push) { call.amounts = { glue / 100.0f, smear / 100.0f, push / 100.0f }; }

    // What a preparation of the processor does to the stage.
    void restart()
    {
        stage.prepare (kRate);
        stage.startPlayback (call.zapOn, call.amounts);
    }

    test::Stereo run (const test::Stereo& in, int blockSize = 1024,
                      const std::function<void (int)>& onBlock = {})
    {
        test::Stereo out = in;
        for (int start = 0; start < (int) in.size(); start += blockSize)
        {
            if (onBlock)
                onBlock (start);
            const int n = std::min (blockSize, (int) in.size() - start);
            float* channels[2] { out.left.data() + start, out.right.data() + start };
            juce::AudioBuffer<float> working (channels, 2, n);
            stage.process (working, call);
        }
        return out;
    }
};
} // namespace

TEST (CharacterStage, AtRestOrSwitchedOffTheStageIsBitExactAndSettlesItsBlend)
{
    struct Case
    {
        const char* name;
        bool zapOn;
        float amount;
        bool switchOffWhileRunning;
        float blendAfter;
    };
    const Case cases[] {
        { "on, all amounts at 0", true, 0.0f, false, 1.0f },
        { "off and blended out, amounts up", false, 100.0f, false, 0.0f },
        { "switched off with all amounts at 0", true, 0.0f, true, 0.0f },
    };

    // Noise on a DC offset: the DC blocker must not run either.
    const auto in = test::stereo (plus (noise (8192, 0.5f, 3), 0.25f), noise (8192, 0.9f, 4));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CharacterBench bench (c.zapOn, c.amount, c.amount, c.amount);
        const auto out = bench.run (in, 1024, [&] (int start) {
            if (c.switchOffWhileRunning && start == 4096)
                bench.call.zapOn = false;
        });
        EXPECT_EQ (out.left, in.left);
        EXPECT_EQ (out.right, in.right);
        EXPECT_EQ (bench.stage.zapBlend, c.blendAfter);
    }
}

// The block passes follow the per-sample chain with the C library's functions within 1e-6
// (-120 dB) of each sample, or of the material's peak where the sample is small (the filters
// and the DC blocker still carry the louder samples before it): at full colour on harsh
// material, while the amounts glide, one of them to rest and back, and across the on/off
// fades, at odd block sizes, on every dispatch target.
TEST (CharacterStage, BlockPassesFollowThePlainChainOnEveryDispatchTarget)
{
    constexpr double kBound = 1e-6;
    juce::ScopedNoDenormals flush; // as on the audio thread
    const auto material = stagekit::harshMaterial (kRate);
    const int length = (int) material.size();
    const double peak = std::max (test::peak (material.left), test::peak (material.right));
    const int blockSizes[] { 512, 1, 7, 300, 2048, 33 };

    auto callAt = [length] (int sample) {
        const double t = (double) sample / length;
        CharacterStage::Call call { t < 0.5 || t >= 0.6, { 1.0f, 1.0f, 1.0f } };
        if (t >= 0.2 && t < 0.3)
            call.amounts = { 0.3f, 0.0f, 0.6f };
        else if (t >= 0.3 && t < 0.45)
            call.amounts = { 0.0f, 0.5f, 0.0005f };
        return call;
    };

    test::forEachDispatchTarget ([&] {
        CharacterBench fast (true, 100.0f, 100.0f, 100.0f);
        test::PlainCharacterStage plain;
        plain.prepare (kRate);
        plain.startPlayback (true, { 1.0f, 1.0f, 1.0f });

        auto out = material;
        auto expected = material;
        for (int start = 0, b = 0; start < length; ++b)
        {
            const int n = std::min (length - start, blockSizes[b % (int) std::size (blockSizes)]);
            fast.call = callAt (start);
            float* outs[2] { out.left.data() + start, out.right.data() + start };
            juce::AudioBuffer<float> working (outs, 2, n);
            fast.stage.process (working, fast.call);
            float* plains[2] { expected.left.data() + start, expected.right.data() + start };
            juce::AudioBuffer<float> reference (plains, 2, n);
            plain.process (reference, callAt (start));
            start += n;
        }

        for (const auto& [got, want] : { std::pair (&out.left, &expected.left), std::pair (&out.right, &expected.right) })
        {
            double worst = 0.0;
            size_t worstAt = 0;
            for (size_t i = 0; i < got->size(); ++i)
            {
                const double ratio = std::abs ((double) (*got)[i] - (double) (*want)[i])
                                     / (kBound * std::max (std::abs ((double) (*want)[i]), peak));
                if (! (ratio <= worst))
                {
                    worst = ratio;
                    worstAt = i;
                }
            }
            EXPECT_LE (worst, 1.0) << "at sample " << worstAt;
        }
    });
}

// The stereo passes step both channels in shared vectors (the filters, Push's envelope,
// Smear's loop, the DC blocker); the mono ones one channel alone. Each channel of a stereo
// run must be the mono run of that channel, bit for bit, through glides, fades and odd
// blocks, on every dispatch target.
TEST (CharacterStage, EachStereoChannelIsItsOwnMonoRunBitForBitOnEveryDispatchTarget)
{
    juce::ScopedNoDenormals flush;
    const auto material = stagekit::harshMaterial (kRate);
    const int length = (int) material.size();
    const int blockSizes[] { 512, 1, 7, 300, 2048, 33 };
    auto callAt = [length] (int sample) {
        const double t = (double) sample / length;
        CharacterStage::Call call { t < 0.5 || t >= 0.6, { 0.8f, 0.6f, 1.0f } };
        if (t >= 0.2 && t < 0.35)
            call.amounts = { 0.0f, 1.0f, 0.3f };
        return call;
    };

    test::forEachDispatchTarget ([&] {
        CharacterStage stereo, left, right;
        for (auto* stage : { &stereo, &left, &right })
        {
            stage->prepare (kRate);
            stage->startPlayback (true, callAt (0).amounts);
        }
        auto out = material;
        auto monoLeft = material.left, monoRight = material.right;
        for (int start = 0, b = 0; start < length; ++b)
        {
            const int n = std::min (length - start, blockSizes[b % (int) std::size (blockSizes)]);
            const auto call = callAt (start);
            float* both[2] { out.left.data() + start, out.right.data() + start };
            juce::AudioBuffer<float> pair (both, 2, n);
            stereo.process (pair, call);
            for (auto [stage, channel] : { std::pair (&left, monoLeft.data()), std::pair (&right, monoRight.data()) })
            {
                float* one[1] { channel + start };
                juce::AudioBuffer<float> mono (one, 1, n);
                stage->process (mono, call);
            }
            start += n;
        }
        EXPECT_EQ (std::memcmp (out.left.data(), monoLeft.data(), monoLeft.size() * sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (out.right.data(), monoRight.data(), monoRight.size() * sizeof (float)), 0);
        EXPECT_NE (out.left, material.left); // the stage did work
    });
}

// Push's envelope over a run, both channels side by side, against the per-channel loop: on
// noise bursts, where attack and release alternate from sample to sample.
TEST (CharacterStage, PushEnvelopeOfBothChannelsEqualsThePerChannelLoopBitForBit)
{
    const auto in = test::stereo (noise (CharacterRun::kMaxLength, 0.9f, 8), noise (CharacterRun::kMaxLength, 0.2f, 9));
    CharacterStage stage;
    stage.prepare (kRate);
    test::PlainPushEnvelope plain[2];
    float levels[2][CharacterRun::kMaxLength];
    for (int pass = 0; pass < 3; ++pass) // the envelope carries over between runs
    {
        const float* samples[2] { in.left.data(), in.right.data() };
        stage.push.followEnvelope<2> (samples, levels, CharacterRun::kMaxLength, stage.pushAttackCoeff,
                                      stage.pushReleaseCoeff);
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < (size_t) CharacterRun::kMaxLength; ++i)
            {
                const float want = plain[c].process (samples[c][i], stage.pushAttackCoeff, stage.pushReleaseCoeff);
                ASSERT_EQ (std::memcmp (&levels[c][i], &want, sizeof (float)), 0)
                    << "channel " << c << ", sample " << i << ", pass " << pass;
            }
    }
    EXPECT_EQ (stage.push.envelope[1], plain[1].level);
}

TEST (CharacterStage, GlueLiftsOneKilohertzByItsMakeupAndFiftyHertzByTheHeadBump)
{
    // Through the whole processor, at both oversampling factors: −40 dBFS sines.
    struct Case
    {
        bool fourTimes;
        double frequency;
        double expectedDb;
    };
    // 0.8 dB make-up; the 50 Hz bell adds 0.03 dB at 1 kHz and 3 dB at 50 Hz, where
    // the 5 Hz DC blocker takes 0.04 dB.
    const Case cases[] { { false, 1000.0, 0.83 }, { false, 50.0, 3.757 }, { true, 1000.0, 0.83 }, { true, 50.0, 3.757 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frequency << " Hz, 4x " << c.fourTimes);
        DualCompProcessor p;
        test::setParam (p, "ZAP_GLUE", 100.0f);
        test::setParam (p, "OS_RENDER", c.fourTimes ? 1.0f : 0.0f);
        test::prepare (p, kHostRate, 512);

        const int length = (int) kHostRate; // 1 s: whole cycles of both tones
        const auto out = test::process (p, test::dual (test::sine (c.frequency, kHostRate, length, 0.01)));
        const double gainDb = test::toDb (test::toneAmplitude (out.left, c.frequency, kHostRate, 22050, 44100) / 0.01);
        EXPECT_NEAR (gainDb, c.expectedDb, 0.04);
        EXPECT_NEAR (test::toneAmplitude (out.right, c.frequency, kHostRate, 22050, 44100),
                     test::toneAmplitude (out.left, c.frequency, kHostRate, 22050, 44100), 1e-9);
    }
}

TEST (CharacterStage, PushOnSilenceIsSilenceAlsoAfterLoudNoiseAndARePreparation)
{
    CharacterBench bench (true, 100.0f, 100.0f, 100.0f);
    const auto silence = test::constant (0.0f, 8192);

    // Left loud, right silent: the channels keep their own memories.
    auto out = bench.run (test::stereo (noise (8192, 1.0f), silence));
    EXPECT_GT (test::rms (out.left), 0.1);
    EXPECT_EQ (out.right, silence);

    bench.restart();
    out = bench.run (test::dual (silence));
    EXPECT_EQ (out.left, silence);
    EXPECT_EQ (out.right, silence);
}

TEST (CharacterStage, SwitchingOffFadesTheEffectOutOverTwentyMillisecondsWithoutAStep)
{
    CharacterBench bench (true, 100.0f, 100.0f, 100.0f);
    const int switchAt = 8192;
    const int length = switchAt + 8192;
    // An offset too: the DC blocker must fade out with the rest, not drop out at the end.
    const auto dry = plus (test::sine (200.0, kRate, length, 0.5), 0.1f);
    const auto out = bench.run (test::dual (dry), 512, [&] (int start) {
        if (start == switchAt)
            bench.call.zapOn = false;
    });

    const auto effect = minus (out.left, dry);
    const size_t ms = (size_t) (kRate / 1000.0);
    const size_t s = (size_t) switchAt;
    const double before = test::rms (effect, s - 20 * ms, s);
    ASSERT_GT (before, 0.03); // all three characters at full colour this much

    EXPECT_GT (test::rms (effect, s + 4 * ms, s + 6 * ms), 0.4 * before); // still fading
    EXPECT_LT (test::rms (effect, s + 14 * ms, s + 16 * ms), 0.4 * before);
    // The output moves no faster across the fade, and past its end, than while fully on.
    EXPECT_LE (largestStep (out.left, s, s + 40 * ms), 1.02 * largestStep (out.left, s - 20 * ms, s));

    // After 20 ms the dry signal is back exactly, and the next blocks are left alone.
    const size_t untouchedFrom = s + (size_t) std::ceil (0.02 * kRate) + 2;
    EXPECT_TRUE (std::equal (out.left.begin() + (long) untouchedFrom, out.left.end(), dry.begin() + (long) untouchedFrom));
    EXPECT_EQ (bench.stage.zapBlend, 0.0f);
}

TEST (CharacterStage, SwitchingOnFadesInFromTheDrySignal)
{
    CharacterBench bench (false, 100.0f, 100.0f, 100.0f);
    const auto dry = test::sine (200.0, kRate, 8192, 0.5);
    const auto out = bench.run (test::dual (dry), 512, [&] (int start) {
        if (start == 1024)
            bench.call.zapOn = true;
    });
    const auto effect = minus (out.left, dry);
    const size_t ms = (size_t) (kRate / 1000.0);
    EXPECT_EQ (test::peak (effect, 0, 1024), 0.0);
    EXPECT_LT (test::peak (effect, 1024, 1024 + ms / 4), 0.01);
    EXPECT_GT (test::rms (effect, 1024 + 30 * ms, 8192), 0.03);
    EXPECT_LE (largestStep (out.left, 1000, 1024 + 25 * ms), 1.02 * largestStep (out.left, 1024 + 30 * ms, 8192));
}

TEST (CharacterStage, AnAmountJumpGlidesInTwentyMillisecondsWithoutAStep)
{
    const int block = 4096;
    const int glide = (int) std::lround (0.02 * kRate);
    const double frequency = kRate * 12.0 / 1024.0;
    const double amplitude = 0.01;
    const auto in = test::dual (test::sine (frequency, kRate, 3 * block, amplitude, test::kPi / 2.0));

    // The same glide whatever the block size.
    std::array<test::Stereo, 2> outs;
    const std::array<int, 2> blockSizes { block, 64 };
    for (size_t r = 0; r < outs.size(); ++r)
    {
        CharacterBench bench (true);
        outs[r] = bench.run (in, blockSizes[r], [&] (int start) {
            if (start == block)
                bench.amounts (100.0f, 0.0f, 0.0f);
        });
    }
    const auto& out = outs[0];
    EXPECT_EQ (out.left, outs[1].left);

    // The jump lands on a crest, where the sine barely moves: a stepped make-up would
    // step by 10 % of it.
    const auto b = (size_t) block;
    EXPECT_LT (std::abs ((out.left[b] - out.left[b - 1]) - (in.left[b] - in.left[b - 1])), 5e-3 * amplitude);

    // Before: untouched. After the glide: +0.8 dB of make-up and +0.03 dB of bell.
    EXPECT_EQ (std::vector<float> (out.left.begin(), out.left.begin() + block),
               std::vector<float> (in.left.begin(), in.left.begin() + block));
    const auto settled = (size_t) (block + glide + 512);
    EXPECT_NEAR (test::toDb (test::toneAmplitude (out.left, frequency, kRate, settled, settled + 2048) / amplitude),
                 0.83, 0.02);
}

TEST (CharacterStage, AnAmountJumpGlidesTheDriveUpOverTwentyMilliseconds)
{
    // Loud enough to bend the curve: the third harmonic grows with the drive.
    CharacterBench bench (true);
    const int block = 4096;
    const int window = 256; // three cycles
    const double frequency = kRate * 12.0 / 1024.0;
    const auto in = test::dual (test::sine (frequency, kRate, 3 * block, 0.3));
    const auto out = bench.run (in, block, [&] (int start) {
        if (start == block)
            bench.amounts (0.0f, 100.0f, 0.0f);
    });

    const int glideWindows = (int) (0.02 * kRate) / window; // 6 whole windows inside the glide
    std::vector<double> third;
    for (int q = 0; q < glideWindows + 4; ++q)
    {
        const auto from = (size_t) (block + q * window);
        third.push_back (test::toneAmplitude (out.left, 3.0 * frequency, kRate, from, from + (size_t) window));
    }
    for (int q = 1; q < glideWindows; ++q)
        EXPECT_GT (third[(size_t) q], 1.05 * third[(size_t) q - 1]) << "window " << q;
    for (int q = glideWindows + 2; q < glideWindows + 4; ++q)
        EXPECT_NEAR (third[(size_t) q], third[(size_t) glideWindows + 1], 0.01 * third[(size_t) q]) << "window " << q;
}

TEST (CharacterStage, DcIsRemovedWhileEachCharacterIsActive)
{
    struct Case
    {
        const char* name;
        float glue, smear, push;
    };
    const Case cases[] { { "Glue", 100, 0, 0 }, { "Smear", 0, 100, 0 }, { "Push", 0, 0, 100 }, { "all", 30, 60, 90 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CharacterBench bench (true, c.glue, c.smear, c.push);
        const int length = (int) kRate; // 1 s
        const auto in = test::dual (plus (test::sine (1000.0, kRate, length, 0.1), 0.3f));
        const auto out = bench.run (in);
        EXPECT_LT (std::abs (mean (out.left, (size_t) length / 2, (size_t) length)), 1e-4);
        // The offset pushes the curves hard, but the tone still comes through.
        EXPECT_GT (test::toneAmplitude (out.left, 1000.0, kRate, (size_t) length / 2, (size_t) length), 0.01);
    }
}

TEST (CharacterStage, SkippedCharactersAndAStageAtRestKeepTheirMemories)
{
    CharacterBench bench (true, 100.0f, 100.0f, 100.0f);
    bench.run (test::dual (noise (4096, 0.8f)));
    auto& s = bench.stage;

    bench.amounts (100.0f, 0.0f, 0.0f); // Glue only, once Smear and Push have glided out
    bench.run (test::dual (noise (4096, 0.8f, 6)));
    const auto push = s.push;
    const auto smear = s.smear[0];
    const double glueMemory = s.glue.headBump.s1[0];
    bench.run (test::dual (noise (4096, 0.8f, 7)));
    EXPECT_EQ (s.push.envelope[0], push.envelope[0]);
    EXPECT_EQ (s.push.highPass.s1[0], push.highPass.s1[0]);
    EXPECT_EQ (s.push.saturators[0].prevArg, push.saturators[0].prevArg);
    EXPECT_EQ (s.smear[0].feedback, smear.feedback);
    EXPECT_EQ (s.smear[0].lowpass, smear.lowpass);
    EXPECT_NE (s.glue.headBump.s1[0], glueMemory);

    // Switched off and faded out: the whole stage holds still.
    bench.call.zapOn = false;
    bench.run (test::dual (noise (4096, 0.8f, 8)));
    const double glueHeld = s.glue.headBump.s1[0];
    const double dcHeld = s.dcY1[0];
    bench.run (test::dual (noise (4096, 0.8f, 9)));
    EXPECT_EQ (s.glue.headBump.s1[0], glueHeld);
    EXPECT_EQ (s.dcY1[0], dcHeld);
}

TEST (CharacterStage, RestartsResetWhatTheyOwn)
{
    CharacterBench bench (true, 100.0f, 100.0f, 100.0f);
    bench.run (test::dual (noise (4096, 0.8f)));
    auto& s = bench.stage;

    // A new processing rate: characters from rest, amounts and DC blocker carried on.
    bench.stage.prepare (kRate);
    EXPECT_EQ (s.push.envelope[1], 0.0f);
    EXPECT_EQ (s.push.saturators[1].prevAntiderivative, 0.0);
    EXPECT_EQ (s.smear[1].feedback, 0.0f);
    EXPECT_EQ (s.glue.preEmphasis.s1[1], 0.0);
    EXPECT_EQ (s.amounts[zap::kPush].getCurrent(), 1.0f);
    EXPECT_NE (s.dcY1[1], 0.0);

    // A re-preparation with the stage switched off: amounts straight at their controls,
    // DC blocker at rest, blend straight at 0.
    bench.call.zapOn = false;
    bench.call.amounts[zap::kSmear] = 0.4f;
    bench.restart();
    EXPECT_FALSE (s.amounts[zap::kSmear].isGliding());
    EXPECT_FLOAT_EQ (s.amounts[zap::kSmear].getCurrent(), 0.4f);
    EXPECT_EQ (s.dcY1[1], 0.0);
    EXPECT_EQ (s.zapBlend, 0.0f);
}

TEST (CharacterStage, FullColourOnNoiseBurstsAndSweepsStaysFiniteBoundedAndFallsSilent)
{
    const int length = (int) kHostRate;
    auto burst = test::constant (0.0f, length);
    const auto loudNoise = noise (length, 1.0f, 11);
    std::copy (loudNoise.begin(), loudNoise.begin() + 4410, burst.begin() + 1000);
    test::Signal sweep ((size_t) length);
    double phase = 0.0;
    for (int n = 0; n < length; ++n)
    {
        phase += 2.0 * test::kPi * (20.0 * std::pow (1000.0, (double) n / length)) / kHostRate;
        sweep[(size_t) n] = n < length / 2 ? (float) std::sin (phase) : 0.0f; // 20 Hz … 630 Hz, then silence
    }
    struct Case
    {
        const char* name;
        test::Signal signal;
    };
    const Case cases[] { { "noise", loudNoise }, { "burst", burst }, { "sweep", sweep } };

    for (bool fourTimes : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", 4x " << fourTimes);
            DualCompProcessor p;
            for (const char* id : { "ZAP_GLUE", "ZAP_SMEAR", "ZAP_PUSH" })
                test::setParam (p, id, 100.0f);
            test::setParam (p, "OS_RENDER", fourTimes ? 1.0f : 0.0f);
            test::prepare (p, kHostRate, 512);

            const auto out = test::process (p, test::stereo (c.signal, test::constant (0.0f, length)));
            EXPECT_TRUE (std::all_of (out.left.begin(), out.left.end(), [] (float v) { return std::isfinite (v); }));
            EXPECT_LT (test::peak (out.left), 3.0);
            EXPECT_EQ (test::peak (out.right), 0.0);
            if (c.signal[(size_t) length - 1] == 0.0f)
            {
                EXPECT_LT (test::peak (out.left, (size_t) length - 4410), 1e-4);
            }
        }
}

// The head bump and the shelves sit at a ten-thousandth of the processing rate at 4x
// 192 kHz: computed there without enough precision they add low-frequency residue to
// whatever passes, louder the higher the rate.
TEST (CharacterStage, GlueAddsNoLowFrequencyResidueAtAnyRateOrFactor)
{
    for (double rate : { 48000.0, 192000.0 })
        for (bool fourTimes : { false, true })
            for (double levelDb : { -3.0, -40.0 })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz " << (fourTimes ? "4x " : "2x ") << levelDb << " dBFS");
                DualCompProcessor p;
                test::setParam (p, "ZAP_GLUE", 100.0f);
                test::setParam (p, "OS_RENDER", fourTimes ? 1.0f : 0.0f);
                test::prepare (p, rate, 512);
                const auto in = test::dual (test::sine (1000.0, rate, (int) rate, std::pow (10.0, levelDb / 20.0)));
                const auto out = test::process (p, in, 512);
                const auto frame = (size_t) (0.5 * rate); // past the onset's low-frequency transient
                EXPECT_LT (test::bandDbc (out.left, out.size() - frame, frame, 2.0, 150.0, 1000.0, rate), -100.0);
            }
}

// Smear's loop carries Glue's end and Push's envelope along: the samples, the levels and
// every memory must be those of the separate passes it stands in for (Glue's filters and
// mix, smearFeedbackBlock and its mix, Push's envelope), bit for bit, with either
// neighbour or both, mono and stereo, over runs of odd lengths that carry the memories
// on, on every dispatch target.
TEST (CharacterStage, SmearsLoopWithItsNeighboursEqualsTheSeparatePassesBitForBit)
{
    juce::ScopedNoDenormals flush;
    const auto material = stagekit::harshMaterial (kRate);
    const int runLengths[] { 256, 1, 37, 129, 200 };

    // Per-sample drives, wets and gains that move, as during a glide.
    std::array<std::array<float, CharacterRun::kMaxLength>, 3> drive, wet, gain;
    for (size_t k = 0; k < 3; ++k)
        for (size_t i = 0; i < (size_t) CharacterRun::kMaxLength; ++i)
        {
            const float t = (float) i / CharacterRun::kMaxLength;
            drive[k][i] = zap::driveFor (0.3f + 0.7f * t);
            wet[k][i] = 1.0f - 0.4f * t * (float) (k + 1) / 3.0f;
            gain[k][i] = 1.1f - 0.05f * t;
        }
    auto runOf = [&] (size_t k, int length) {
        return CharacterRun { drive[k].data(), wet[k].data(), gain[k].data(), length };
    };

    auto same = [] (const auto& a, const auto& b) { return std::memcmp (&a, &b, sizeof (a)) == 0; };

    // Glue's end, Push's envelope: Smear alone runs smearFeedbackBlock itself.
    const std::pair<bool, bool> neighbours[] { { true, true }, { true, false }, { false, true } };
    for (const int numChannels : { 2, 1 })
        for (const auto& [withGlue, withEnvelope] : neighbours)
        {
            SCOPED_TRACE (testing::Message()
                          << numChannels << " channels, Glue " << withGlue << ", envelope " << withEnvelope);
            test::forEachDispatchTarget (
                [&]
                {
                CharacterStage fused, separate;
                fused.prepare (kRate);
                separate.prepare (kRate);
                auto fusedOut = material, separateOut = material;
                for (int start = 0, r = 0; start + CharacterRun::kMaxLength <= (int) material.size(); ++r)
                {
                    const int n = runLengths[r % (int) std::size (runLengths)];
                    float* f[2] { fusedOut.left.data() + start, fusedOut.right.data() + start };
                    float* s[2] { separateOut.left.data() + start, separateOut.right.data() + start };
                    Glue::Curved fusedCurved[2], separateCurved[2];
                    Push::Levels fusedLevels[2], separateLevels[2];
                    const auto glueRun = runOf (zap::kGlue, n), smearRun = runOf (zap::kSmear, n);

                    if (numChannels == 2)
                    {
                        fused.glue.shape<2> (f, glueRun, fusedCurved);
                        separate.glue.shape<2> (s, glueRun, separateCurved);
                    }
                    else
                    {
                        fused.glue.shape<1> (f, glueRun, fusedCurved);
                        separate.glue.shape<1> (s, glueRun, separateCurved);
                    }

                    const double* curvedRows[2] { fusedCurved[0], fusedCurved[1] };
                    float* levelRows[2] { fusedLevels[0], fusedLevels[1] };
                    const auto tail = fused.glue.tailOf (curvedRows, glueRun);
                    const auto envelope =
                        fused.push.envelopeInto (levelRows, fused.pushAttackCoeff, fused.pushReleaseCoeff);
                    dsp::smearWithNeighboursBlock (f, numChannels, (size_t) n, withGlue ? &tail : nullptr,
                                                   smearRun.drive, fused.smearLowpassCoeff, fused.smear.data(),
                                                   { smearRun.wet, smearRun.gain }, withEnvelope ? &envelope : nullptr);

                    if (withGlue && numChannels == 2)
                        separate.glue.finish<2> (s, glueRun, separateCurved);
                    else if (withGlue)
                        separate.glue.finish<1> (s, glueRun, separateCurved);
                    float smeared[2][CharacterRun::kMaxLength];
                    float* smearedRows[2] { smeared[0], smeared[1] };
                    dsp::smearFeedbackBlock (s, smearedRows, numChannels, (size_t) n, smearRun.drive,
                                             separate.smearLowpassCoeff, separate.smear.data());
                    for (int c = 0; c < numChannels; ++c)
                        dsp::wetMix (s[c], smeared[c], smearRun.wet, smearRun.gain, (size_t) n);
                    if (withEnvelope && numChannels == 2)
                        separate.push.followEnvelope<2> (s, separateLevels, n, separate.pushAttackCoeff,
                                                         separate.pushReleaseCoeff);
                    else if (withEnvelope)
                        separate.push.followEnvelope<1> (s, separateLevels, n, separate.pushAttackCoeff,
                                                         separate.pushReleaseCoeff);

                    for (int c = 0; c < numChannels; ++c)
                    {
                        ASSERT_EQ (std::memcmp (f[c], s[c], (size_t) n * sizeof (float)), 0)
                            << "channel " << c << ", run from " << start;
                        if (withEnvelope)
                        {
                            ASSERT_EQ (std::memcmp (fusedLevels[c], separateLevels[c], (size_t) n * sizeof (float)), 0)
                                << "levels of channel " << c << ", run from " << start;
                        }
                    }
                    start += n;
                }
                EXPECT_NE (fusedOut.left, material.left); // the loop did work
                EXPECT_TRUE (same (fused.smear, separate.smear));
                EXPECT_TRUE (same (fused.push.envelope, separate.push.envelope));
                for (auto [a, b] : { std::pair (&fused.glue.deEmphasis, &separate.glue.deEmphasis),
                                     std::pair (&fused.glue.headBump, &separate.glue.headBump) })
                    EXPECT_TRUE (same (a->s1, b->s1) && same (a->s2, b->s2));
            });
        }
}
