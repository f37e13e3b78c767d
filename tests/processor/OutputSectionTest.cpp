#include "support/OutputSectionDriver.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kWorking = 1024; // 512 host samples at 2x

struct OutputSectionTest : ::testing::Test
{
    // Members are built in this order: driver needs p, and probe refers into driver, so the
    // declarations must not be swapped.
    DualCompProcessor p;
    test::OutputSectionDriver driver { p, kWorking };
    EngineProbe& probe = driver.probe;

    void prepare() { test::prepare (p, 48000.0, 512); }

    // The dry copy of a tone, a chain that wrecks it, then the output section.
    juce::AudioBuffer<float> runWreckedBlock()
    {
        // The distortion, gain and offset make wet and dry clearly different, so a wrong blend
        // can't go unnoticed. The dry block is returned so that the caller can work out the
        // expected samples.
        driver.fillTone (0.5f);
        juce::AudioBuffer<float> dry (driver.working);
        probe.measureInputAndCopyDry (driver.working);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kWorking; ++i)
                driver.working.setSample (ch, i, std::tanh (20.0f * dry.getSample (ch, i)) * 1.7f + 0.1f);
        probe.finishOutputSection (driver.working);
        return dry;
    }
};
} // namespace

TEST_F (OutputSectionTest, MixBlendsTheWetSignalWithTheUntouchedDryCopy)
{
    for (float mix : { 0.0f, 30.0f, 100.0f })
    {
        SCOPED_TRACE (mix);
        test::setParam (p, ParamID::MIX, mix);
        test::setParam (p, ParamID::OUTPUT, 6.0f);
        prepare();
        const auto dry = runWreckedBlock();

        const float w = mix / 100.0f;
        const float gain = (float) std::pow (10.0, 6.0 / 20.0);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kWorking; ++i)
            {
                const float x = dry.getSample (ch, i);
                const float wet = std::tanh (20.0f * x) * 1.7f + 0.1f;
                ASSERT_NEAR (driver.working.getSample (ch, i), (wet * w + x * (1.0f - w)) * gain, 2e-6f) << i;
            }
    }
}

TEST_F (OutputSectionTest, FullMixTakesNoDryCopy)
{
    for (float mix : { 100.0f, 99.9f })
    {
        test::setParam (p, ParamID::MIX, mix);
        prepare();
        probe.drySignal().clear();
        probe.drySignal().setSample (0, 10, 123.0f);
        driver.fillTone (0.5f);
        probe.measureInputAndCopyDry (driver.working);
        EXPECT_EQ (probe.drySignal().getSample (0, 10) == 123.0f, mix == 100.0f) << mix;
    }
}

// 20 ms at 96 kHz: 1920 samples, a straight line in dB, across block boundaries.
TEST_F (OutputSectionTest, OutputGainGlidesInTwentyMillisecondsInDecibels)
{
    prepare();
    test::setParam (p, ParamID::OUTPUT, 6.0f);
    const int glide = (int) std::lround (0.02 * driver.rate());
    ASSERT_EQ (glide, 1920);

    for (int block = 0; block < 3; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (driver.working.getWritePointer (ch), 0.5f, kWorking);
        probe.measureInputAndCopyDry (driver.working);
        probe.finishOutputSection (driver.working);

        for (int i = 0; i < kWorking; i += 97)
        {
            const int n = block * kWorking + i + 1; // samples into the glide
            const double db = 6.0 * std::min (n, glide) / glide;
            ASSERT_NEAR (driver.working.getSample (1, i), 0.5 * std::pow (10.0, db / 20.0), 1e-5) << block << ":" << i;
        }
    }
    // Settled: the gain itself, as if it had never moved.
    EXPECT_EQ (driver.working.getSample (0, kWorking - 1), 0.5f * dsp::dbToGainInDouble (6.0f));
}

// Through the whole processor: at MIX 0 only the input gain and the oversampling remain,
// whatever the stages and the character stage do to the wet signal.
TEST (OutputSectionRender, MixAtZeroIsTheDrySignalWhateverTheChainDoes)
{
    const auto input = test::dual (test::sine (1000.0, 48000.0, 9600, 0.2));
    const auto render = [&] (bool heavyChain)
    {
        DualCompProcessor p;
        test::setParam (p, ParamID::INPUT, 6.0f);
        if (heavyChain)
        {
            // These bypasses are switched off and the stages set to extremes, so any wet signal in
            // the mix would stand out.
            for (const char* id : { ParamID::SAT_BYPASS, ParamID::FET_BYPASS, ParamID::OPTO_BYPASS })
                test::setParam (p, id, 0.0f);
            test::setParam (p, ParamID::DRIVE, 100.0f);
            test::setParam (p, ParamID::FET_INPUT, 24.0f);
            test::setParam (p, ParamID::FET_RATIO, 4.0f);
            test::setParam (p, ParamID::OPTO_PEAK, 100.0f);
            test::setParam (p, ParamID::WIDTH, 100.0f);
            test::setParam (p, ParamID::ZAP_PUSH, 100.0f);
            test::setParam (p, ParamID::MIX, 0.0f);
        }
        else
        {
            // The comparison is between pointers, not texts; it works because id is copied from
            // these same constants. ZAP_ON is the one switch here whose off state is 0.
            for (const char* id : { ParamID::SAT_BYPASS, ParamID::FET_BYPASS, ParamID::OPTO_BYPASS,
                                    ParamID::PRE_WIDTH_BYPASS, ParamID::POST_WIDTH_BYPASS, ParamID::ZAP_ON })
                test::setParam (p, id, id == ParamID::ZAP_ON ? 0.0f : 1.0f);
        }
        test::prepare (p, 48000.0, 512);
        return test::process (p, input);
    };

    const auto dry = render (true);
    // Neither render needs shifting: both run at the same rate and oversampling, so their
    // latencies match.
    const auto bypassed = render (false);
    for (size_t i = 0; i < dry.size(); ++i)
        ASSERT_NEAR (dry.left[i], bypassed.left[i], 1e-6f) << i;

    // And that signal is the input, 6 dB up.
    EXPECT_NEAR (test::toDb (test::toneAmplitude (dry.left, 1000.0, 48000.0, 4800) / 0.2), 6.0, 0.05);
}
