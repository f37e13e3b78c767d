/*
 * Checks the gain dip that hides a change of stage order: the gain falls linearly to 0, the order
 * changes at the silent point and the gain rises again. DipRun stands in for the audio callback,
 * feeding consecutive blocks to walk and joining the gains and segments into one timeline. Tests
 * set routingTarget between blocks, as a parameter change would, then inspect that timeline.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dsp/RoutingDip.h"

namespace
{
struct Segment
{
    int start, length, order;
};

// Runs the dip over consecutive blocks and records the per-sample gains and the segments.
struct DipRun
{
    dsp::RoutingDip dip;
    std::vector<float> gains;
    std::vector<Segment> segments;
    int samplesSoFar = 0;

    explicit DipRun (double rate)
    {
        dip.setRate (rate);
        dip.jumpTo (13);
    }

    void block (int numSamples)
    {
        // No gain is ever -1, so a sample that walk failed to write would show up as a jump.
        std::vector<float> g ((size_t) numSamples, -1.0f);
        // A steady dip is not walked, so such blocks add gains of 1 but no segments.
        if (dip.isSteady())
            std::fill (g.begin(), g.end(), 1.0f);
        else
            dip.walk (numSamples, g.data(), [&] (int start, int length, int order)
                      { segments.push_back ({ samplesSoFar + start, length, order }); });
        gains.insert (gains.end(), g.begin(), g.end());
        // Must follow the walk, whose callback uses the old count to turn block positions into run
        // positions.
        samplesSoFar += numSamples;
    }
};
} // namespace

TEST (RoutingDip, FallsToSilenceAndRisesAgainWithinTenMillisecondsEachWay)
{
    DipRun run (88200.0);
    ASSERT_EQ (run.dip.routingFadeLength, 882);
    run.dip.routingTarget = 0;
    // 2560 samples, more than the 1764 of a full fall and rise, so the dip is steady again at the
    // end.
    for (int b = 0; b < 10; ++b)
        run.block (256);

    // 882 falling samples, the last of them silent, then 882 rising from silence.
    const auto& g = run.gains;
    EXPECT_FLOAT_EQ (g[0], 881.0f / 882.0f);
    EXPECT_FLOAT_EQ (g[881], 0.0f);
    EXPECT_FLOAT_EQ (g[882], 0.0f);
    EXPECT_FLOAT_EQ (g[883], 1.0f / 882.0f);
    EXPECT_FLOAT_EQ (g[882 + 882], 1.0f);
    for (size_t i = 1; i < g.size(); ++i)
        EXPECT_LE (std::abs (g[i] - g[i - 1]), 1.0f / 882.0f + 1e-6f) << i;
    EXPECT_TRUE (run.dip.isSteady());
    EXPECT_EQ (run.dip.routingIndex, 0);

    // The old order plays up to the silent point and the new one from there on.
    ASSERT_GE (run.segments.size(), 2u);
    EXPECT_EQ (run.segments[0].order, 13);
    int switchAt = -1;
    for (const auto& s : run.segments)
        if (s.order == 0 && switchAt < 0)
            switchAt = s.start;
    EXPECT_EQ (switchAt, 882);
}

TEST (RoutingDip, TwoChangesWithinTheDipGiveOneSilentPointAndTheLastOrder)
{
    DipRun run (88200.0);
    run.dip.routingTarget = 0;
    run.block (300);
    run.dip.routingTarget = 57; // still falling: only the landing changes
    for (int b = 0; b < 10; ++b)
        run.block (300);

    int silentPoints = 0;
    // Only the step from sound to silence counts, since the fall ends and the rise begins on 0,
    // giving two zero samples in a row.
    for (size_t i = 1; i < run.gains.size(); ++i)
        if (run.gains[i] == 0.0f && run.gains[i - 1] != 0.0f)
            ++silentPoints;
    EXPECT_EQ (silentPoints, 1);
    EXPECT_EQ (run.dip.routingIndex, 57);
    // Order 0 was replaced before the silent point, so it must never have played.
    for (const auto& s : run.segments)
        EXPECT_NE (s.order, 0);
}

TEST (RoutingDip, AChangeDuringTheRiseFallsAgainFromTheLevelReached)
{
    DipRun run (88200.0);
    run.dip.routingTarget = 0;
    // The last of these 1323 samples is number 440 of the rise counted from 0, hence 440/882.
    run.block (882 + 441); // silent point, then half-way up
    const float reached = run.gains.back();
    EXPECT_NEAR (reached, 440.0f / 882.0f, 1e-6f);
    run.dip.routingTarget = 5;
    run.block (10);
    // The fall starts from the level reached and goes down from there.
    EXPECT_FLOAT_EQ (run.gains[882 + 441], reached);
    EXPECT_NEAR (run.gains[882 + 442], reached - 1.0f / 882.0f, 1e-6f);
}

TEST (RoutingDip, SegmentsCoverTheBlockInOrder)
{
    DipRun run (44100.0 * 2.0);
    run.dip.routingTarget = 1;
    // One block longer than the 1764-sample dip, so the segments must also cover the steady rest
    // after it.
    run.block (2000);
    int expectedStart = 0;
    for (const auto& s : run.segments)
    {
        EXPECT_EQ (s.start, expectedStart);
        EXPECT_GT (s.length, 0);
        expectedStart += s.length;
    }
    EXPECT_EQ (expectedStart, 2000);
}

TEST (RoutingDip, RateChangeKeepsTheDipAtTheSameFraction)
{
    dsp::RoutingDip dip;
    dip.setRate (88200.0);
    // Half of the 882-sample fade; doubling the rate doubles both numbers and leaves the gain
    // where it was.
    dip.routingFadePosition = 441;
    dip.setRate (176400.0);
    EXPECT_EQ (dip.routingFadeLength, 1764);
    EXPECT_EQ (dip.routingFadePosition, 882);

    // A rate that is not a number falls back to a length of 1, and the position has to stay within
    // it.
    dip.setRate (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (dip.routingFadeLength, 1);
    EXPECT_LE (dip.routingFadePosition, 1);
}
