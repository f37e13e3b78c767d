/*
 * Checks both width stages, first alone at the oversampled rate and then inside the whole
 * pipeline. A WidthControls table holds what differs between the two stages, and WidthBench uses
 * it to set up a fresh processor and call one stage function directly on a buffer. The expected
 * signals come from splitting left and right into mid, half the sum, and side, half the
 * difference: the side is scaled and high-passed, while the mid takes at most a makeup gain.
 * Parameters given to the bench are set before it prepares the processor; those changed later act
 * on the following calls.
 */
#include <gtest/gtest.h>

#include "support/EngineProbe.h"
#include "support/Render.h"
#include "support/StageKit.h"

using namespace ParamID;

namespace
{
constexpr double kHostRate = 44100.0;
// 88200 Hz. Test signals are generated at this rate because the benches hand them straight to the
// stage, with no upsampling in between.
constexpr double kRate = 2.0 * kHostRate; // the stages run oversampled

// The two width stages share one body; every behaviour is checked on both.
struct WidthControls
{
    const char* name;
    int stage;
    stagekit::StageFunction function;
    const char* width;
    const char* monoBelow;
    const char* bypass;
    const char* listen;
    // Pointers to members, so that one table entry can be applied to the processor and probe of
    // whichever bench is running.
    dsp::ScopeRing<2> DualCompProcessor::*scope;
    dsp::WidthStage& (EngineProbe::*state)();
};

// The entries are matched by position, and the four parameter ids share one type: two of them
// swapped would still compile and test the wrong control.
const WidthControls kPre { "Pre", kPreWidthStage, EngineProbe::preWidthCall, WIDTH, PRE_WIDTH_HPF,
                           PRE_WIDTH_BYPASS, PRE_WIDTH_SC_LISTEN, &DualCompProcessor::preWidthScope,
                           &EngineProbe::preWidth };
const WidthControls kPost { "Post", kPostWidthStage, EngineProbe::postWidthCall, FINAL_WIDTH,
                            POST_WIDTH_HPF, POST_WIDTH_BYPASS, POST_WIDTH_SC_LISTEN,
                            &DualCompProcessor::postWidthScope, &EngineProbe::postWidth };

struct WidthBench
{
    // Held by reference, so the controls must outlive the bench; kPre and kPost last for the whole
    // run.
    const WidthControls& c;
    DualCompProcessor p;
    EngineProbe probe { p };

    WidthBench (const WidthControls& controls, float width, float monoBelow, bool bypassed = false, bool listen = false)
        : c (controls)
    {
        // Everything is set before prepare so the stage starts on these values. The tests compare
        // from sample 0 and leave no room for a glide; a bypass set after construction starts its
        // fade there instead.
        test::setParam (p, c.width, width);
        test::setParam (p, c.monoBelow, monoBelow);
        test::setParam (p, c.bypass, bypassed ? 1.0f : 0.0f);
        test::setParam (p, c.listen, listen ? 1.0f : 0.0f);
        test::prepare (p, kHostRate, 512);
    }

    // Takes the channels by value and works on that copy, so the caller's input stays intact as
    // the dry reference.
    stagekit::Channels run (stagekit::Channels channels, int blockSize = 256)
    {
        stagekit::runBlocks (p, c.function, channels, 0, (int) channels[0].size(), blockSize);
        return channels;
    }

    // A single call over from..to, in place. Use it when a parameter has to change between two
    // calls on the same signal.
    void runCall (stagekit::Channels& channels, int from, int to) { stagekit::runCall (p, c.function, channels, from, to); }
    dsp::ScopeRing<2>& scope() { return p.*(c.scope); }
    dsp::WidthStage& state() { return (probe.*(c.state))(); }
    // Compares with exact zero: the memories must be reset, not merely decayed.
    bool memoriesClear() { return state().section1.s1 == 0 && state().section1.s2 == 0 && state().section2.s1 == 0 && state().section2.s2 == 0; }
};

// A side-only stereo pair: L = s, R = -s.
test::Stereo sideOnly (const test::Signal& s)
{
    // The mid of this pair is 0.5 * (s - s) = 0 exactly, so whatever comes out was made from the
    // side.
    test::Signal negated (s.size());
    std::transform (s.begin(), s.end(), negated.begin(), [] (float v) { return -v; });
    return { s, negated };
}

// Half the difference gives s back from L = s, R = -s: 0.5 * (0.5 + 0.5) = 0.5. Measuring starts
// at from, so the filter's start-up can be skipped.
double sideAmplitude (const stagekit::Channels& out, double frequency, size_t from)
{
    test::Signal side (out[0].size());
    for (size_t i = 0; i < side.size(); ++i)
        side[i] = 0.5f * (out[0][i] - out[1][i]);
    return test::toneAmplitude (side, frequency, kRate, from);
}

class WidthStages : public ::testing::TestWithParam<const WidthControls*>
{
};

TEST_P (WidthStages, WidthScalesTheSideAroundAnUntouchedMid)
{
    const auto& c = *GetParam();
    const int total = (int) (0.1 * kRate);
    const auto left = test::sine (440.0, kRate, total, 0.6);
    const auto right = test::sine (603.0, kRate, total, 0.3, 1.0);

    struct Case
    {
        float width, sideGain, makeup;
    };
    for (const Case k : { Case { 0.0f, 1.0f, 1.0f }, Case { -100.0f, 0.0f, 1.0f }, Case { 100.0f, 4.0f, 0.650f } })
    {
        // A monoBelow of 20 switches the side filter out, so the plain mid/side formula holds from
        // the first sample.
        WidthBench bench (c, k.width, 20.0f);
        const auto out = bench.run ({ left, right });
        double worst = 0.0;
        for (size_t i = 0; i < left.size(); ++i)
        {
            const double mid = 0.5 * (left[i] + right[i]), side = 0.5 * (left[i] - right[i]);
            worst = std::max (worst, std::abs (out[0][i] - (mid + k.sideGain * side) * k.makeup));
            worst = std::max (worst, std::abs (out[1][i] - (mid - k.sideGain * side) * k.makeup));
        }
        // The makeup of 0.650 is rounded from 0.65044. At width 100 the left output before makeup
        // is 2.5 L - 1.5 R, at most 2.5 * 0.6 + 1.5 * 0.3 = 1.95, so the rounding alone can cost
        // 1.95 * 0.00044 = 0.00086. The other widths have a makeup of 1 and keep the tight limit.
        EXPECT_LT (worst, k.width == 100.0f ? 1e-3 : 1e-6) << "width " << k.width;
        if (k.width == -100.0f)
        {
            EXPECT_EQ (out[0], out[1]);
        }
    }
}

TEST_P (WidthStages, MonoBelowRemovesLowSideAndKeepsTheRest)
{
    const auto& c = *GetParam();
    const int total = (int) (0.6 * kRate);
    const size_t settled = (size_t) (0.2 * kRate);

    WidthBench low (c, 0.0f, 100.0f);
    const auto lowSide = sideOnly (test::sine (30.0, kRate, total, 0.5));
    const auto lowOut = low.run ({ lowSide.left, lowSide.right });
    const double attenuationDb = test::toDb (sideAmplitude (lowOut, 30.0, settled) / 0.5);
    // Two second-order sections make a fourth-order high-pass: 4 * 20 log10(30 / 100) = -41.8 dB.
    EXPECT_NEAR (attenuationDb, -41.8, 0.5);

    // The mid is never filtered.
    WidthBench mid (c, 0.0f, 100.0f);
    // The same sine on both channels has a side of exactly 0, and 0.5 * (x + x) is x again, so the
    // samples can be compared for equality.
    const auto lowMid = test::sine (30.0, kRate, total, 0.5);
    const auto midOut = mid.run ({ lowMid, lowMid });
    EXPECT_EQ (midOut[0], lowMid);
    EXPECT_EQ (midOut[1], lowMid);

    // Above the corner the side is only scaled: width 50 gives 2.5 × 0.8227.
    WidthBench high (c, 50.0f, 100.0f);
    const auto highSide = sideOnly (test::sine (1000.0, kRate, total, 0.2));
    const auto highOut = high.run ({ highSide.left, highSide.right });
    // Together with the 4.0 expected at width 100, the side gain of 2.5 fits 1 + 3 * width / 100.
    // The expected amplitude is 0.2 * 2.5 * 0.82266 = 0.411.
    EXPECT_NEAR (sideAmplitude (highOut, 1000.0, settled), 0.2 * 2.5 * 0.82266, 0.2 * 0.005);
}

TEST_P (WidthStages, LowestMonoBelowSettingSwitchesTheFilterOutWithClearedMemories)
{
    const auto& c = *GetParam();
    const int block = 1024;
    const auto noise = stagekit::harshMaterial (kRate);
    const auto side = sideOnly (test::Signal (noise.left.begin() + 20000, noise.left.begin() + 20000 + 3 * block));

    // 21 is just above the lowest setting, so the filter runs and the noise fills its memories;
    // without that, the clearing below would prove nothing.
    WidthBench bench (c, 0.0f, 21.0f);
    stagekit::Channels channels { side.left, side.right };
    bench.runCall (channels, 0, block);
    EXPECT_TRUE (bench.state().hpfOn);
    EXPECT_FALSE (bench.memoriesClear());

    test::setParam (bench.p, c.monoBelow, 20.0f);
    bench.runCall (channels, block, 2 * block);
    EXPECT_FALSE (bench.state().hpfOn);
    EXPECT_TRUE (bench.memoriesClear());
    // At width 0 with the filter out, a side-only signal has to pass bit for bit.
    EXPECT_TRUE (std::equal (channels[0].begin() + block, channels[0].begin() + 2 * block, side.left.begin() + block));

    // Back in: the filter starts from silence, exactly as a freshly prepared one does.
    test::setParam (bench.p, c.monoBelow, 21.0f);
    bench.runCall (channels, 2 * block, 3 * block);

    // The reference sees only the third block, taken from the untouched input. Anything left in
    // the first bench's memories from block one would make the two outputs differ.
    WidthBench fresh (c, 0.0f, 21.0f);
    stagekit::Channels third { test::Signal (side.left.begin() + 2 * block, side.left.end()),
                               test::Signal (side.right.begin() + 2 * block, side.right.end()) };
    fresh.runCall (third, 0, block);
    EXPECT_TRUE (std::equal (third[0].begin(), third[0].end(), channels[0].begin() + 2 * block));
    EXPECT_TRUE (std::equal (third[1].begin(), third[1].end(), channels[1].begin() + 2 * block));
}

TEST_P (WidthStages, ListenPlaysTheFilteredSideOnBothChannelsEvenWhenBypassed)
{
    const auto& c = *GetParam();
    const int total = (int) (0.6 * kRate);
    const size_t settled = (size_t) (0.2 * kRate);
    const auto mid = test::sine (500.0, kRate, total, 0.4);
    const auto sideHigh = test::sine (1000.0, kRate, total, 0.3);
    const auto sideLow = test::sine (30.0, kRate, total, 0.3);
    test::Signal left ((size_t) total), right ((size_t) total);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // The side holds one tone above and one below the 100 Hz corner, and the mid a third
        // frequency, so each can be measured on its own in the output.
        left[i] = mid[i] + sideHigh[i] + sideLow[i];
        right[i] = mid[i] - sideHigh[i] - sideLow[i];
    }

    for (bool bypassed : { false, true })
    {
        WidthBench bench (c, 100.0f, 100.0f, bypassed, true);
        const int counter = bench.scope().blockCounter.load();
        const auto out = bench.run ({ left, right });
        EXPECT_EQ (out[0], out[1]) << "bypassed " << bypassed;
        // Listen leaves the width gain out: at width 100 the tone would otherwise come out at 0.3
        // * 4 * 0.65 = 0.78.
        EXPECT_NEAR (test::toneAmplitude (out[0], 1000.0, kRate, settled), 0.3, 0.3 * 0.005);
        EXPECT_NEAR (test::toDb (test::toneAmplitude (out[0], 30.0, kRate, settled) / 0.3), -41.8, 0.5);
        EXPECT_LT (test::toneAmplitude (out[0], 500.0, kRate, settled), 1e-5);
        EXPECT_GT (bench.scope().blockCounter.load(), counter);
    }
}

TEST_P (WidthStages, OneChannelBufferPassesUntouchedAndLeavesTheRingsAlone)
{
    const auto& c = *GetParam();
    // Strong settings, so that any processing of the single channel would show in the comparison.
    WidthBench bench (c, 100.0f, 300.0f);
    auto& frame = bench.probe.frame (c.stage);
    // Set directly on the frame to start the lift fade. It lasts 13230 samples at this rate, so
    // the 700 samples of this call end inside it.
    frame.lift.lifting = true;
    const int position = frame.lift.position;
    const int counter = bench.scope().blockCounter.load();
    const int index = bench.scope().writeIndex.load();

    const auto in = test::sine (1000.0, kRate, 700, 0.8);
    stagekit::Channels mono { in };
    bench.runCall (mono, 0, 700);

    EXPECT_EQ (mono[0], in);
    EXPECT_EQ (bench.scope().blockCounter.load(), counter);
    EXPECT_EQ (bench.scope().writeIndex.load(), index);
    EXPECT_EQ (frame.lift.position, position - 700); // the lift fade still moves on
}

// Bypass crossfades to dry over 20 ms, then the stage is skipped: filters cleared, rings
// showing the input. A lifted module fades out over 150 ms and behaves the same while held.
TEST_P (WidthStages, BypassAndLiftFadesFollowTheFrame)
{
    const auto& c = *GetParam();
    // 1764 samples for the bypass fade and 13230 for the lift; the total of 26460 leaves plenty of
    // fully dry signal after either.
    const int ramp = (int) std::lround (0.02 * kRate);
    const int lift = (int) std::lround (0.15 * kRate);
    const int total = 2 * lift;
    const auto dryL = test::sine (250.0, kRate, total, 0.7);
    const auto dryR = test::sine (40.0, kRate, total, 0.5);

    // The wet reference comes from a separate bench that never fades. The comparison holds only if
    // the fading stage keeps filtering its full input until the fade ends.
    WidthBench wetBench (c, 100.0f, 200.0f);
    const auto wet = wetBench.run ({ dryL, dryR });

    auto expectOutOfCircuit = [&] (WidthBench& bench, const stagekit::Channels& channels)
    {
        EXPECT_TRUE (bench.memoriesClear());
        // writeIndex stands one past the newest sample in the ring.
        const int last = bench.scope().writeIndex.load() - 1;
        EXPECT_EQ (bench.scope().read (0, last), dryL.back());
        EXPECT_EQ (bench.scope().read (1, last), dryR.back());
        EXPECT_EQ (channels[0].back(), dryL.back());
        EXPECT_EQ (channels[1].back(), dryR.back());
    };

    {
        WidthBench bench (c, 100.0f, 200.0f);
        // Set after the bench has prepared, so the bypass arrives as a change and the fade starts
        // at sample 0.
        test::setParam (bench.p, c.bypass, 1.0f);
        const auto out = bench.run ({ dryL, dryR });
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& dry = ch == 0 ? dryL : dryR;
            EXPECT_LT (stagekit::worstMixError (out[(size_t) ch], wet[(size_t) ch], dry, 0, ramp,
                                                [&] (int j) { return stagekit::fadeOut (j, ramp); }), 3e-4);
            // After the fade the output must be the dry input bit for bit, not a mix with a tiny
            // wet share.
            EXPECT_TRUE (std::equal (out[(size_t) ch].begin() + ramp, out[(size_t) ch].end(), dry.begin() + ramp));
        }
        expectOutOfCircuit (bench, out);
    }
    {
        WidthBench bench (c, 100.0f, 200.0f);
        bench.probe.frame (c.stage).lift.lifting = true;
        const auto out = bench.run ({ dryL, dryR });
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& dry = ch == 0 ? dryL : dryR;
            EXPECT_LT (stagekit::worstMixError (out[(size_t) ch], wet[(size_t) ch], dry, 0, lift,
                                                [&] (int j) { return stagekit::fadeOut (j, lift); }), 2e-6);
            EXPECT_TRUE (std::equal (out[(size_t) ch].begin() + lift, out[(size_t) ch].end(), dry.begin() + lift));
        }
        expectOutOfCircuit (bench, out);
    }
}

std::string stageName (const ::testing::TestParamInfo<const WidthControls*>& stage)
{
    // Becomes the suffix of the test name, so the names in the table may hold only letters, digits
    // and underscores.
    return stage.param->name;
}

INSTANTIATE_TEST_SUITE_P (Width, WidthStages, ::testing::Values (&kPre, &kPost), stageName);
} // namespace

namespace
{
constexpr double kPipelineRate = 48000.0;

// Inside the real pipeline with the widths around the saturation: +100 first, then
// -100 last leaves the mid alone on both channels, scaled by 0.650.
TEST (WidthInPipeline, StagesWorkInANonDefaultOrder)
{
    DualCompProcessor p;
    // The post stage runs first here. The input has mid 0.3 and side 0.1; width +100 makes them
    // 0.3 * 0.65 = 0.195 and 0.4 * 0.65 = 0.26, and the pre stage at -100 then drops the side,
    // leaving 0.195 on both channels.
    stagekit::neutralRack (p, { kOptoStage, kPostWidthStage, kSaturationStage, kFetStage, kPreWidthStage });
    test::setParam (p, FINAL_WIDTH, 100.0f);
    test::setParam (p, WIDTH, -100.0f);
    test::setParam (p, SAT_BYPASS, 0.0f);
    test::setParam (p, SAT_TYPE, 1.0f);
    test::prepare (p, kPipelineRate, 480);

    const int total = (int) (0.5 * kPipelineRate);
    const auto in = test::stereo (test::sine (1000.0, kPipelineRate, total, 0.4),
                                  test::sine (1000.0, kPipelineRate, total, 0.2));
    const auto out = stagekit::alignedOutput (p, test::process (p, in, 480));
    const size_t from = (size_t) (0.25 * kPipelineRate);

    EXPECT_EQ (out.left, out.right);
    EXPECT_NEAR (test::toDb (test::toneAmplitude (out.left, 1000.0, kPipelineRate, from) / (0.3 * 0.65044)), 0.0, 0.02);
}

TEST (WidthInPipeline, HarshMaterialAtTheExtremesStaysBounded)
{
    const auto material = stagekit::harshMaterial (kPipelineRate);
    for (float width : { -100.0f, 100.0f })
        for (float monoBelow : { 20.0f, 500.0f })
            for (bool listen : { false, true })
            {
                // A new processor for each of the eight combinations, so no filter memory or fade
                // carries over from the one before.
                DualCompProcessor p;
                stagekit::neutralRack (p, { kPreWidthStage, kSaturationStage, kFetStage, kOptoStage, kPostWidthStage });
                for (const auto* c : { &kPre, &kPost })
                {
                    test::setParam (p, c->width, width);
                    test::setParam (p, c->monoBelow, monoBelow);
                    test::setParam (p, c->listen, listen ? 1.0f : 0.0f);
                }
                test::prepare (p, kPipelineRate, 512);

                const auto out = test::process (p, material, 512);
                for (const auto* channel : { &out.left, &out.right })
                {
                    // Checked apart from the peak, because a NaN can get lost in a search for the
                    // maximum.
                    EXPECT_TRUE (stagekit::allFinite (*channel));
                    // The limit is well above full scale because two stages at +100 can raise the
                    // side by (4 * 0.65)^2, about 6.8 times.
                    EXPECT_LT (test::peak (*channel), 10.0)
                        << "width " << width << " mono below " << monoBelow << " listen " << listen;
                }
            }
}
} // namespace
