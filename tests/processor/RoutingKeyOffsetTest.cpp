#include <gtest/gtest.h>

#include "processor/CompressorTestKit.h"

using namespace comp;
using test::setParam;

// While the order changes, the chain runs once per segment of the dip. A compressor
// listening to its external key must read the key from each segment's start, so its
// output follows the key sample by sample, scaled only by the dip.
TEST (RoutingKeyOffset, ListeningCompressorFollowsTheKeyThroughADip)
{
    struct Case
    {
        const char* name;
        int stage;
        float inputDb; // the FET's input gain, taken out again by its listen path
    };
    for (const Case c : { Case { "FET", kFetStage, 6.0f }, Case { "Opto", kOptoStage, 0.0f } })
    {
        DualCompProcessor p;
        EngineProbe probe { p };
        isolate (p, c.stage);
        if (c.stage == kFetStage)
        {
            setParam (p, ParamID::FET_BYPASS, 1.0f); // listening also works while bypassed
            setParam (p, ParamID::FET_SC_LISTEN, 1.0f);
            setParam (p, ParamID::FET_SC_EXT, 1.0f);
            setParam (p, ParamID::FET_INPUT, c.inputDb);
            setParam (p, ParamID::FET_SC_HPF, 120.0f);
        }
        else
        {
            setParam (p, ParamID::SC_LISTEN, 1.0f);
            setParam (p, ParamID::OPTO_SC_EXT, 1.0f);
            setParam (p, ParamID::SC_HPF, 120.0f);
        }
        test::prepare (p, kHostRate, kHostBlock);

        const int block = 1024, numBlocks = 6;
        const int n = block * numBlocks;
        juce::Random random (7);
        test::Signal keyL ((size_t) n), keyR ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            keyL[(size_t) i] = random.nextFloat() - 0.5f;
            keyR[(size_t) i] = (float) std::sin (i * 0.05);
        }

        const float t = dsp::dbToGain (c.inputDb);
        dsp::Biquad f0, f1;
        f0.setHighPass (120.0f, kRate, stages::kSidechainQ);
        f1.setHighPass (120.0f, kRate, stages::kSidechainQ);

        SCOPED_TRACE (c.name);
        int silentPoints = 0;
        for (int b = 0; b < numBlocks; ++b)
        {
            if (b == 2)
                setParam (p, ParamID::ROUTING_STATE, 0.0f); // from the default order 13

            const int start = b * block;
            juce::AudioBuffer<float> working (2, block);
            for (int ch = 0; ch < 2; ++ch)
                working.copyFrom (ch, 0, test::sine (440.0, kRate, block, 0.3).data(), block);
            probe.setKey (keyL.data() + start, keyR.data() + start, 2);

            // The dip's gains for this block, from a copy of the running dip.
            std::vector<float> gains ((size_t) block, 1.0f);
            auto dip = probe.routing();
            dip.routingTarget = dsp::routingIndexFromRaw (test::getParam (p, ParamID::ROUTING_STATE));
            if (! dip.isSteady())
                dip.walk (block, gains.data(), [] (int, int, int) {});

            probe.runRouting (working);
            EXPECT_EQ (probe.keyOffset(), 0);
            EXPECT_EQ (probe.blockHadRoutingDip(), b >= 2 && b <= 3) << "block " << b;

            for (int i = 0; i < block; ++i)
            {
                const float e0 = (float) f0.process (t * keyL[(size_t) (start + i)]);
                const float e1 = (float) f1.process (t * keyR[(size_t) (start + i)]);
                ASSERT_FLOAT_EQ (working.getSample (0, i), e0 / t * gains[(size_t) i]) << "block " << b << " i " << i;
                ASSERT_FLOAT_EQ (working.getSample (1, i), e1 / t * gains[(size_t) i]) << "block " << b << " i " << i;
                silentPoints += gains[(size_t) i] == 0.0f ? 1 : 0;
            }
        }
        EXPECT_EQ (silentPoints, 2); // the last sample before the switch and the first after
        EXPECT_EQ (probe.routing().routingIndex, 0);
        EXPECT_TRUE (probe.routing().isSteady());
    }
}
