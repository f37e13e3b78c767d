#include "support/EngineProbe.h"
#include "support/Render.h"

#include <gtest/gtest.h>

TEST (AnalysisTaps, LimiterMeterIsZeroWhileOffAndFollowsTheDeepestReduction)
{
    DualCompProcessor p;
    test::setParam (p, ParamID::LIMIT_CEIL, -12.0f);
    test::prepare (p, 48000.0, 512);

    // A tone twice as loud as the ceiling allows, margin included.
    const float ceiling = (float) std::pow (10.0, -12.0 / 20.0) * dsp::TruePeakLimiter::kMarginLin;
    const auto loud = test::dual (test::sine (997.0, 48000.0, 48000, 2.0 * ceiling));

    std::vector<float> readings;
    test::process (p, loud, 512, nullptr, [&] (int) { readings.push_back (p.limiterGrMeter.load()); });
    for (float reading : readings)
        ASSERT_EQ (reading, 0.0f);

    test::setParam (p, ParamID::LIMIT_ON, 1.0f);
    test::process (p, loud);
    // Twice the allowed level needs a gain of one half, and 20 x log10 (0.5) is -6.02 dB.
    EXPECT_NEAR (p.limiterGrMeter.load(), -6.02f, 0.05f);
}

// Once a reduction has been released, the meter is back at exactly 0 dB, not a hair below.
TEST (AnalysisTaps, LimiterMeterReturnsToZeroAfterABurst)
{
    DualCompProcessor p;
    test::setParam (p, ParamID::LIMIT_ON, 1.0f);
    test::setParam (p, ParamID::LIMIT_CEIL, -12.0f);
    test::prepare (p, 48000.0, 512);
    test::process (p, test::dual (test::sine (997.0, 48000.0, 4800, 1.0)));
    ASSERT_LT (p.limiterGrMeter.load(), -6.0f);

    test::process (p, test::dual (test::sine (997.0, 48000.0, 3 * 48000, 0.01)));
    EXPECT_EQ (p.limiterGrMeter.load(), 0.0f);
}

TEST (AnalysisTaps, LimiterMeterIsFlooredAtMinusEighty)
{
    DualCompProcessor p;
    test::setParam (p, ParamID::LIMIT_ON, 1.0f);
    test::setParam (p, ParamID::LIMIT_CEIL, -24.0f);
    test::setParam (p, ParamID::INPUT, 24.0f);
    test::setParam (p, ParamID::OPTO_BYPASS, 1.0f); // the opto would tame the level first
    test::prepare (p, 48000.0, 512, false, true);
    // Far beyond: the oversampled path clips nothing, so the reduction would pass 80 dB.
    test::process (p, test::dual (test::constant (1.0e4f, 4800)));
    // An input of 10000 is +80 dB and the input gain adds 24, against a ceiling of -24 dB, so
    // about 128 dB of reduction would be needed.
    EXPECT_FLOAT_EQ (p.limiterGrMeter.load(), -80.0f);
}

TEST (AnalysisTaps, OneCallOfSixHundredSamplesWrapsTheRingOnce)
{
    dsp::ScopeRing<1> ring;
    const int counterBefore = ring.blockCounter.load();
    dsp::ScopeRing<1>::Writer writer (ring);
    for (int i = 0; i < 600; ++i)
        writer.push ((float) i);
    EXPECT_EQ (ring.writeIndex.load(), 0); // nothing is published before the call ends
    writer.publish();

    // The ring holds 512 values, so the index ends at 600 - 512 = 88. The newest value, 599, is in
    // slot 87, and slot 88 is the next to be overwritten.
    EXPECT_EQ (ring.writeIndex.load(), 88);
    EXPECT_EQ (ring.blockCounter.load(), counterBefore + 1);
    EXPECT_EQ (ring.read (0, 87), 599.0f);
    EXPECT_EQ (ring.read (0, 88), 88.0f); // the oldest survivor
}

// A call that hands the ring its whole output at once leaves exactly what pushing every
// pair would: the same samples, the same index, from anywhere in the ring.
TEST (AnalysisTaps, PushingACallAtOnceLeavesTheRingAsPushingEverySample)
{
    for (int n : { 0, 5, 511, 512, 600, 1300 })
    {
        std::vector<float> left ((size_t) n), right ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = (float) i;
            right[(size_t) i] = -(float) i - 0.5f;
        }
        dsp::ScopeRing<2> onePairAtATime, atOnce;
        for (auto* ring : { &onePairAtATime, &atOnce })
            for (int k = 0; k < 512; ++k)
                ring->samples[0][(size_t) k] = ring->samples[1][(size_t) k] = 1000.0f + (float) k;
        onePairAtATime.writeIndex = atOnce.writeIndex = 300;

        dsp::ScopeRing<2>::Writer each (onePairAtATime);
        for (int i = 0; i < n; ++i)
            each.push (left[(size_t) i], right[(size_t) i]);
        each.publish();
        dsp::ScopeRing<2>::Writer whole (atOnce);
        whole.pushAll (left.data(), right.data(), n);
        whole.publish();

        SCOPED_TRACE (n);
        EXPECT_EQ (atOnce.writeIndex.load(), onePairAtATime.writeIndex.load());
        EXPECT_EQ (atOnce.blockCounter.load(), onePairAtATime.blockCounter.load());
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 512; ++k)
                ASSERT_EQ (atOnce.read (ch, k), onePairAtATime.read (ch, k)) << ch << " " << k;

        // The saturation scope's one-channel ring, the same way.
        dsp::ScopeRing<1> oneValueAtATime, valuesAtOnce;
        for (auto* ring : { &oneValueAtATime, &valuesAtOnce })
            for (int k = 0; k < 512; ++k)
                ring->samples[0][(size_t) k] = 1000.0f + (float) k;
        oneValueAtATime.writeIndex = valuesAtOnce.writeIndex = 300;

        dsp::ScopeRing<1>::Writer eachValue (oneValueAtATime);
        for (float v : left)
            eachValue.push (v);
        eachValue.publish();
        dsp::ScopeRing<1>::Writer allValues (valuesAtOnce);
        allValues.pushAll (left.data(), n);
        allValues.publish();

        EXPECT_EQ (valuesAtOnce.writeIndex.load(), oneValueAtATime.writeIndex.load());
        for (int k = 0; k < 512; ++k)
            ASSERT_EQ (valuesAtOnce.read (0, k), oneValueAtATime.read (0, k)) << k;
    }
}

TEST (AnalysisTaps, SidechainFlagFollowsTheKeyBus)
{
    for (bool withKey : { false, true })
    {
        DualCompProcessor p;
        test::prepare (p, 48000.0, 512, withKey);
        const auto silence = test::dual (test::constant (0.0f, 512));
        // The key signal is silent, so the flag has to follow the bus and not the level on it.
        test::process (p, silence, 512, withKey ? &silence : nullptr);
        EXPECT_EQ (p.sidechainConnected.load(), withKey);
    }
}
