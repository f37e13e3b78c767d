#include <gtest/gtest.h>

#include <limits>

#include "processor/CompressorTestKit.h"

using namespace comp;
using test::setParam;

namespace
{
struct StageCase
{
    const char* name;
    int stage;
    StageCall call;
    const char* bypass;
    float amplitude;
    std::function<void (DualCompProcessor&)> compressHard;
};

const StageCase kStages[] {
    { "FET", kFetStage, kFet, ParamID::FET_BYPASS, 0.5f,
      [] (DualCompProcessor& p) {
          setParam (p, ParamID::FET_INPUT, 20.0f);
          setParam (p, ParamID::FET_OUTPUT, -20.0f);
          setParam (p, ParamID::FET_RATIO, 4.0f);
          setParam (p, ParamID::FET_RELEASE, 1.0f);
      } },
    { "Opto", kOptoStage, kOpto, ParamID::OPTO_BYPASS, 1.0f,
      [] (DualCompProcessor& p) { setParam (p, ParamID::OPTO_PEAK, 100.0f); } },
};

float meterOf (DualCompProcessor& p, int stage)
{
    return stage == kFetStage ? p.fetGrMeter.load() : p.optoGrMeter.load();
}

// Drives one stage directly, one millisecond (one period of the 1 kHz tone) per call.
struct FrameRig
{
    static constexpr int kBlock = 96;

    const StageCase& stage;
    DualCompProcessor p;
    EngineProbe probe { p };
    test::Signal tone;

    explicit FrameRig (const StageCase& s) : stage (s), tone (test::sine (1000.0, kRate, kBlock, s.amplitude))
    {
        isolate (p, s.stage);
        s.compressHard (p);
        test::prepare (p, kHostRate, kHostBlock);
    }

    struct Result
    {
        double ratio;   // output rms / input rms
        bool untouched; // output identical to input
    };

    Result block()
    {
        auto buffer = toBuffer (test::dual (tone));
        (p.*stage.call) (buffer);
        const auto out = fromBuffer (buffer);
        return { test::rms (out.left) / test::rms (tone), out.left == tone && out.right == tone };
    }

    Result blocks (int count)
    {
        Result r {};
        for (int i = 0; i < count; ++i)
            r = block();
        return r;
    }
};
} // namespace

class CompressorFrame : public testing::TestWithParam<int>
{
};

// The bypass switch crossfades to dry over 20 ms (20 calls), then the stage stops and its
// meter reads 0; switching it back crossfades in again.
TEST_P (CompressorFrame, BypassCrossfadesOver20ms)
{
    FrameRig rig (kStages[GetParam()]);
    const double c = rig.blocks (300).ratio;
    ASSERT_LT (c, 0.2);

    setParam (rig.p, rig.stage.bypass, 1.0f);
    for (int k = 0; k < 20; ++k)
    {
        const auto r = rig.block();
        const double m = 1.0 - (k + 0.5) / 20.0;
        EXPECT_NEAR (r.ratio, c * m + 1.0 - m, 0.03) << "call " << k;
        EXPECT_FALSE (r.untouched);
    }
    EXPECT_TRUE (rig.block().untouched);
    EXPECT_EQ (meterOf (rig.p, rig.stage.stage), 0.0f);

    setParam (rig.p, rig.stage.bypass, 0.0f);
    EXPECT_NEAR (rig.blocks (10).ratio, c * 0.475 + 0.525, 0.04);
    EXPECT_NEAR (rig.blocks (20).ratio, c, 0.02);
    EXPECT_LT (meterOf (rig.p, rig.stage.stage), -10.0f);
}

// A lifted stage fades out over 150 ms, stays out (untouched audio, meter 0, no time
// passing for its detector) and fades back in over 150 ms when dropped.
TEST_P (CompressorFrame, LiftFadesOutAndBackOver150ms)
{
    FrameRig rig (kStages[GetParam()]);
    const double c = rig.blocks (300).ratio;
    auto& lift = rig.probe.frame (rig.stage.stage).lift;
    ASSERT_EQ (lift.length, 14400);

    lift.lifting = true;
    EXPECT_NEAR (rig.blocks (75).ratio, c * 0.5 + 0.5, 0.03);
    EXPECT_FALSE (rig.blocks (75).untouched);
    EXPECT_EQ (lift.position, 0);
    EXPECT_TRUE (rig.blocks (10).untouched);
    EXPECT_EQ (meterOf (rig.p, rig.stage.stage), 0.0f);

    lift.lifting = false;
    EXPECT_NEAR (rig.blocks (75).ratio, c * 0.5 + 0.5, 0.03);
    EXPECT_NEAR (rig.blocks (75).ratio, c, 0.02);
    EXPECT_EQ (lift.position, lift.length);
}

INSTANTIATE_TEST_SUITE_P (Stages, CompressorFrame, testing::Values (0, 1),
                          [] (const testing::TestParamInfo<int>& stageInfo) { return kStages[stageInfo.param].name; });

// Through the whole pipeline the order decides who works: the FET ahead of the opto takes
// the peaks first; the opto ahead of the FET leaves it nothing over its threshold.
TEST (CompressorPipeline, OrderDecidesWhichCompressorWorks)
{
    struct Case
    {
        int routing;
        bool fetFirst;
    };
    for (const Case c : { Case { dsp::kDefaultRoutingIndex, true }, Case { 119, false }, Case { 6, false } })
    {
        DualCompProcessor p;
        isolate (p, kFetStage);
        setParam (p, ParamID::OPTO_BYPASS, 0.0f);
        setParam (p, ParamID::OPTO_PEAK, 100.0f);
        setParam (p, ParamID::FET_RELEASE, 7.0f); // let go of the onset the opto has not caught yet
        setParam (p, ParamID::ROUTING_STATE, (float) c.routing);
        test::prepare (p, kHostRate, kHostBlock);

        const int n = (int) kHostRate / 2;
        const auto in = test::dual (test::sine (1000.0, kHostRate, n, 1.0));
        const auto out = test::process (p, in, kHostBlock);
        const size_t lat = (size_t) p.getLatencySamples();
        const double outputDb =
            test::toDb (test::toneAmplitude (out.left, 1000.0, kHostRate, lat + (size_t) n / 2, (size_t) n)
                        / test::toneAmplitude (in.left, 1000.0, kHostRate, (size_t) n / 2, (size_t) n - lat));

        SCOPED_TRACE (testing::Message() << "routing " << c.routing);
        if (c.fetFirst)
        {
            EXPECT_LT (p.fetGrMeter.load(), -6.0f);
            EXPECT_GT (p.optoGrMeter.load(), -23.0f);
            EXPECT_LT (p.optoGrMeter.load(), -18.0f);
        }
        else
        {
            EXPECT_GT (p.fetGrMeter.load(), -0.01f); // only the onset's release tail is left
            EXPECT_NEAR (p.optoGrMeter.load(), -26.0f, 1.0f);
            EXPECT_NEAR (outputDb, -26.0, 1.5);
        }
    }
}

namespace
{
// Test material: drum-like bursts, full-scale noise and a full-scale sweep, 250 ms each.
std::vector<test::Stereo> roughMaterial()
{
    const int n = (int) (0.25 * kRate);
    juce::Random random (11);
    test::Stereo drums { test::Signal ((size_t) n), test::Signal ((size_t) n) };
    test::Stereo noise = drums, sweep = drums;
    for (int i = 0; i < n; ++i)
    {
        const double t = (double) (i % (n / 4)) / kRate; // four hits
        const double env = std::exp (-t * 40.0);
        const double thump = std::sin (2.0 * test::kPi * 55.0 * t) * env;
        drums.left[(size_t) i] = (float) (thump * 0.9 + (random.nextFloat() * 2.0f - 1.0f) * env * 0.6);
        drums.right[(size_t) i] = (float) (thump * 0.7 - (random.nextFloat() * 2.0f - 1.0f) * env * 0.8);
        noise.left[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
        noise.right[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
        const double phase = 2.0 * test::kPi * 20.0 * 0.25 / std::log (1000.0)
                             * (std::pow (1000.0, (double) i / n) - 1.0);
        sweep.left[(size_t) i] = (float) std::sin (phase);
        sweep.right[(size_t) i] = (float) std::cos (phase);
    }
    return { drums, noise, sweep };
}
} // namespace

// Every setting extreme, with the state carried from one setting to the next: finite
// output, never louder than the wet gain (and the sidechain filter's ring in listen) allow.
TEST (CompressorStress, RoughMaterialAtEveryExtremeStaysFiniteAndBounded)
{
    const auto material = roughMaterial();
    juce::Random random (5);
    test::Signal keyL (1024), keyR (1024);
    for (size_t i = 0; i < keyL.size(); ++i)
    {
        keyL[i] = random.nextFloat() * 2.0f - 1.0f;
        keyR[i] = (float) std::sin ((double) i * 0.3);
    }

    for (const auto& stage : kStages)
    {
        DualCompProcessor p;
        EngineProbe probe { p };
        isolate (p, stage.stage);
        test::prepare (p, kHostRate, kHostBlock);
        probe.setKey (keyL.data(), keyR.data(), 2);
        const bool fet = stage.stage == kFetStage;

        for (int combo = 0; combo < 512; ++combo)
        {
            auto bit = [combo] (int b) { return (combo >> b) & 1; };
            float maxWet = 1.0f;
            if (fet)
            {
                const float inDb = bit (0) ? 24.0f : -24.0f, outDb = bit (1) ? 24.0f : -24.0f;
                setParam (p, ParamID::FET_INPUT, inDb);
                setParam (p, ParamID::FET_OUTPUT, outDb);
                setParam (p, ParamID::FET_ATTACK, bit (2) ? 7.0f : 1.0f);
                setParam (p, ParamID::FET_RELEASE, bit (3) ? 7.0f : 1.0f);
                setParam (p, ParamID::FET_RATIO, bit (4) ? 4.0f : 0.0f);
                setParam (p, ParamID::FET_SC_HPF, bit (5) ? 500.0f : 20.0f);
                setParam (p, ParamID::FET_SC_LISTEN, (float) bit (6));
                setParam (p, ParamID::FET_SC_EXT, (float) bit (6)); // listen to the key
                setParam (p, ParamID::FET_STEREO, (float) (combo >> 7));
                maxWet = std::max (1.0f, dsp::dbToGain (inDb + outDb));
            }
            else
            {
                setParam (p, ParamID::OPTO_PEAK, bit (0) ? 100.0f : 0.0f);
                setParam (p, ParamID::OPTO_GAIN, bit (1) ? 24.0f : 0.0f);
                setParam (p, ParamID::SC_HPF, bit (2) ? 500.0f : 20.0f);
                setParam (p, ParamID::SC_LISTEN, (float) bit (3));
                setParam (p, ParamID::OPTO_SC_EXT, (float) bit (4));
                setParam (p, ParamID::OPTO_BYPASS, (float) bit (5));
                setParam (p, ParamID::OPTO_STEREO, (float) (combo >> 7));
                if (bit (6))
                    continue;
                maxWet = bit (1) ? dsp::dbToGain (24.0f) : 1.0f;
            }

            // The first stretch after a jump of the settings may carry the old settings' filter
            // memories (listening across a jump of the FET input gain rings loudly), so it
            // only has to stay finite.
            for (size_t m = 0; m < material.size(); ++m)
            {
                auto buffer = toBuffer (material[m]);
                const float inPeak = std::max (buffer.getMagnitude (0, 0, buffer.getNumSamples()),
                                               buffer.getMagnitude (1, 0, buffer.getNumSamples()));
                callInBlocks (p, stage.call, buffer, 1024);
                const float bound = m == 0 ? std::numeric_limits<float>::max()
                                           : 4.0f * maxWet * std::max (inPeak, 1.0f);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                    {
                        const float y = buffer.getSample (ch, i);
                        ASSERT_TRUE (std::isfinite (y) && std::abs (y) <= bound)
                            << stage.name << " combo " << combo << " sample " << i << " = " << y;
                    }
            }
            ASSERT_TRUE (std::isfinite (meterOf (p, stage.stage)));
            ASSERT_LE (meterOf (p, stage.stage), 0.0f);
        }
    }
}
