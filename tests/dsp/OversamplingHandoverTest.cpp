/*
 * Drives the handover between oversampling factors through its whole cycle: the wet weight fades
 * out, the factor changes at a block start while the weight is 0, the new path settles in silence
 * and the weight fades back in. The run helper calls startBlock once per block, then nextWetWeight
 * once per sample, and logs both. The tests use a 100-sample fade and 40 settling samples.
 */
#include "dsp/OversamplingHandover.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Runs blocks of blockSize, asking for the switch in every block while `wanted` says
// so; returns the wet weights and the sample indices at which the factor changed.
struct Run
{
    std::vector<float> weights;
    std::vector<int> switches;
};

template <typename Wanted>
Run run (dsp::OversamplingHandover& h, int blocks, int blockSize, Wanted wanted)
{
    Run r;
    bool running4x = false;
    for (int b = 0; b < blocks; ++b)
    {
        const bool want4x = wanted (b * blockSize);
        // The request is relative to the factor now running, so it drops by itself once the switch
        // is made and returns if the wish is reversed.
        if (h.startBlock (want4x != running4x))
        {
            running4x = want4x;
            r.switches.push_back (b * blockSize);
        }
        for (int i = 0; i < blockSize; ++i)
            r.weights.push_back (h.nextWetWeight());
    }
    return r;
}
} // namespace

TEST (OversamplingHandover, FadesOutSwitchesUnheardSettlesAndFadesBackIn)
{
    dsp::OversamplingHandover h;
    h.prepare (100, 40);
    const auto r = run (h, 20, 16, [] (int) { return true; });

    ASSERT_EQ (r.switches.size(), 1u);
    const int at = r.switches[0];
    EXPECT_EQ (at, 112); // the first block start after the weight reached 0 (sample 99)
    for (int n = 0; n < 100; ++n)
        ASSERT_NEAR (r.weights[(size_t) n], 1.0f - (n + 1) / 100.0f, 1e-5f) << n;
    for (int n = 99; n <= at + 40; ++n)
        ASSERT_EQ (r.weights[(size_t) n], 0.0f) << n;
    for (int n = 1; n <= 100; ++n)
        ASSERT_NEAR (r.weights[(size_t) (at + 40 + n)], n / 100.0f, 1e-5f) << n;
    EXPECT_TRUE (h.isSteady());
}

TEST (OversamplingHandover, AskedBackBeforeTheSwitchItFadesBackWithoutSwitching)
{
    dsp::OversamplingHandover h;
    h.prepare (100, 40);
    // Three blocks ask, so 48 samples fall to 1 - 48/100 = 0.52 before the request is withdrawn.
    const auto r = run (h, 20, 16, [] (int start) { return start < 48; });
    EXPECT_TRUE (r.switches.empty());
    EXPECT_NEAR (r.weights[47], 0.52f, 1e-5f);
    EXPECT_NEAR (r.weights[48], 0.53f, 1e-5f);
    EXPECT_TRUE (h.isSteady());
    EXPECT_EQ (r.weights.back(), 1.0f);
}

TEST (OversamplingHandover, AskedBackWhileSettlingItSwitchesBackUnheard)
{
    dsp::OversamplingHandover h;
    h.prepare (100, 40);
    // The first switch comes at 112; at 128 the weight is still 0, so switching back needs no new
    // fade, only another 40 settling samples.
    const auto r = run (h, 30, 16, [] (int start) { return start < 128; });
    ASSERT_EQ (r.switches.size(), 2u);
    EXPECT_EQ (r.switches[1], 128);
    for (int n = 99; n <= 128 + 40; ++n)
        ASSERT_EQ (r.weights[(size_t) n], 0.0f) << n;
    EXPECT_EQ (r.weights.back(), 1.0f);
}
