#include <gtest/gtest.h>

#include "support/EngineProbe.h"
#include "support/Render.h"

// With every stage neutral the chain passes audio at unity, so the dip shows as level.
TEST (Routing, AnOrderChangeDipsTheOutputToSilenceAndBack)
{
    DualCompProcessor p;
    test::prepare (p, 48000.0, 256);
    const int latency = p.getLatencySamples();
    const auto dc = test::dual (test::constant (0.5f, 48000));

    const int changeAt = 256 * 40;
    const auto out = test::process (p, dc, 256, nullptr, [&] (int start)
    {
        if (start == changeAt)
            test::setParam (p, "ROUTING_STATE", 0.0f);
    });

    EXPECT_EQ (EngineProbe { p }.routing().routingIndex, 0);
    const size_t at = (size_t) (changeAt + latency);
    // The long half-band filters round the corners of the dip by a few tens of samples.
    EXPECT_NEAR (out.left[at - 150], 0.5f, 1e-3f);
    const auto lowest = std::min_element (out.left.begin() + (long) at, out.left.begin() + (long) at + 960);
    EXPECT_LT (*lowest, 0.04f);
    // The dip is applied after the upsampler, so it reaches the output a little sooner
    // than the input does.
    const auto lowestAt = (int) (lowest - out.left.begin());
    EXPECT_GT (lowestAt, changeAt + 480 + latency - p.getOversamplingLatency());
    EXPECT_LE (lowestAt, changeAt + 480 + latency);
    EXPECT_NEAR (out.left[at + 960 + 150], 0.5f, 1e-3f);
    double largestStep = 0.0;
    for (size_t i = at - 100; i < at + 1200; ++i)
        largestStep = std::max (largestStep, (double) std::abs (out.left[i] - out.left[i - 1]));
    EXPECT_LT (largestStep, 0.5 * 4.0 / 960.0);
}

TEST (Routing, ASnapRequestSwitchesWithoutADip)
{
    DualCompProcessor p;
    test::prepare (p, 48000.0, 256);
    const auto dc = test::dual (test::constant (0.5f, 24000));
    const auto out = test::process (p, dc, 256, nullptr, [&] (int start)
    {
        if (start == 256 * 20)
        {
            test::setParam (p, "ROUTING_STATE", 77.0f);
            p.routingSnapRequested.store (true);
        }
    });
    EXPECT_EQ (EngineProbe { p }.routing().routingIndex, 77);
    EXPECT_GT (*std::min_element (out.left.begin() + 4000, out.left.end()), 0.499f);
}

TEST (Routing, LiftFlagsFollowTheLiftedStageAndReleaseResetsThem)
{
    DualCompProcessor p;
    test::prepare (p, 48000.0, 256);
    EngineProbe probe { p };
    p.liftedStage.store (kOptoStage);
    test::process (p, test::dual (test::constant (0.1f, 256)), 256);
    for (int s = 0; s < kNumStages; ++s)
        EXPECT_EQ (probe.frame (s).lift.lifting, s == kOptoStage);
    EXPECT_LT (probe.frame (kOptoStage).lift.position, probe.frame (kOptoStage).lift.length);

    p.releaseResources();
    EXPECT_EQ (p.liftedStage.load(), -1);
    EXPECT_FALSE (probe.frame (kOptoStage).lift.lifting);
    EXPECT_EQ (probe.frame (kOptoStage).lift.position, probe.frame (kOptoStage).lift.length);
}

TEST (Routing, OversamplingChangeMidLiftKeepsTheFadeFraction)
{
    DualCompProcessor p;
    test::prepare (p, 48000.0, 480);
    EngineProbe probe { p };
    p.liftedStage.store (kPreWidthStage);
    test::process (p, test::dual (test::constant (0.1f, 4800)), 480); // 100 ms of a 150 ms fade
    EXPECT_NEAR (probe.frame (kPreWidthStage).lift.fraction(), 1.0f / 3.0f, 0.01f);

    // The factor changes once the old path has faded out, a few ms later.
    test::setParam (p, "OS_RENDER", 1.0f);
    float before = 0.0f;
    for (int block = 0; block < 2000 && ! probe.osMode4x(); ++block)
    {
        before = probe.frame (kPreWidthStage).lift.fraction();
        test::process (p, test::dual (test::constant (0.1f, 1)), 1);
    }
    ASSERT_TRUE (probe.osMode4x());
    EXPECT_EQ (probe.frame (kPreWidthStage).lift.length, 28800);
    // The one block after the switch moves the fade by its 4 samples.
    EXPECT_NEAR (probe.frame (kPreWidthStage).lift.fraction(), before - 4.0f / 28800.0f, 1.0f / 28800.0f);
}
