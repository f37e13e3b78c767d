/*
 * Checks the frame around a processing stage, which decides per block whether the stage runs and
 * gives the wet mix of each sample. Two fades meet in that mix: a 20 ms bypass ramp and a 150 ms
 * lift fade. enter is called once per block and nextMix once per sample when it answers process;
 * in the other two answers enter itself moves the fades on by the block length.
 */
#include <gtest/gtest.h>

#include "dsp/StageFrame.h"

namespace
{
constexpr double kRate = 96000.0;

// Mix weights of n consecutive samples of a processing frame.
std::vector<float> mixes (dsp::StageFrame& frame, bool bypassed, int n)
{
    std::vector<float> m;
    // Empty when the frame does not ask for processing, so callers that read front or back rely on
    // the process answer.
    if (frame.enter (bypassed, false, n) == dsp::StageFrame::Entry::process)
        for (int i = 0; i < n; ++i)
            m.push_back (frame.nextMix());
    return m;
}
} // namespace

TEST (StageFrame, BypassCrossfadesOverTwentyMillisecondsThenSkips)
{
    dsp::StageFrame frame;
    frame.setRate (kRate);
    frame.startAt (false);

    const int ramp = 1920; // 20 ms at 96 kHz
    auto m = mixes (frame, true, ramp);
    ASSERT_EQ ((int) m.size(), ramp);
    EXPECT_NEAR (m.front(), 1.0f - 1.0f / ramp, 1e-5f);
    EXPECT_NEAR (m[ramp / 2 - 1], 0.5f, 1e-3f);
    EXPECT_NEAR (m.back(), 0.0f, 1e-5f);

    // The ramp has landed on 0, so the stage has nothing left to contribute and need not run.
    EXPECT_EQ (frame.enter (true, false, 64), dsp::StageFrame::Entry::skipped);
    // A listen switch keeps a bypassed stage running.
    EXPECT_EQ (frame.enter (true, true, 64), dsp::StageFrame::Entry::process);

    // Switching back in fades up over the same time.
    m = mixes (frame, false, ramp);
    EXPECT_NEAR (m.front(), 1.0f / ramp, 1e-5f);
    EXPECT_NEAR (m.back(), 1.0f, 1e-5f);
}

TEST (StageFrame, LiftFadesOutOverHundredFiftyMillisecondsAndBackIn)
{
    dsp::StageFrame frame;
    frame.setRate (kRate);
    frame.startAt (false);
    const int fade = 14400; // 150 ms at 96 kHz
    ASSERT_EQ (frame.lift.length, fade);

    frame.lift.lifting = true;
    auto m = mixes (frame, false, fade);
    EXPECT_NEAR (m.front(), 1.0f - 1.0f / fade, 1e-6f);
    // The fade is linear: after 4800 of 14400 samples the weight is 1 - 1/3.
    EXPECT_NEAR (m[fade / 3 - 1], 2.0f / 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ (m.back(), 0.0f);

    // Held out: untouched audio, the bypass ramp still moves.
    EXPECT_EQ (frame.enter (true, false, 960), dsp::StageFrame::Entry::fullyLifted);
    // nextMix is not called here, so enter has moved the ramp by 960 of its 1920 samples.
    EXPECT_NEAR (frame.enableRamp.getCurrentValue(), 0.5f, 1e-4f);

    frame.lift.lifting = false;
    // The bypass ramp climbs back from 0.5 well before the lift fade ends, so a final weight of 1
    // needs both to have finished.
    m = mixes (frame, false, fade);
    EXPECT_NEAR (m.back(), 1.0f, 1e-6f);
}

TEST (StageFrame, SkippedStageStillAdvancesItsLiftFade)
{
    dsp::StageFrame frame;
    frame.setRate (kRate);
    frame.startAt (true);
    frame.lift.lifting = true;
    EXPECT_EQ (frame.enter (true, false, 5000), dsp::StageFrame::Entry::skipped);
    // The position counts down from the full length while lifting and up again afterwards,
    // stopping at the length however long the block is.
    EXPECT_EQ (frame.lift.position, 14400 - 5000);
    frame.lift.lifting = false;
    EXPECT_EQ (frame.enter (true, false, 100000), dsp::StageFrame::Entry::skipped);
    EXPECT_EQ (frame.lift.position, 14400);
}

TEST (StageFrame, RateChangeKeepsTheLiftFractionAndLandsTheRamp)
{
    dsp::StageFrame frame;
    frame.setRate (88200.0);
    frame.startAt (false);
    frame.lift.lifting = true;
    // The lift now stands near 3/4; at the doubled rate it may be off by no more than one step of
    // the new length.
    mixes (frame, false, 3307); // a quarter of 13230
    const float before = frame.lift.fraction();
    frame.enableRamp.setTargetValue (0.0f);

    frame.setRate (176400.0);
    EXPECT_EQ (frame.lift.length, 26460);
    EXPECT_NEAR (frame.lift.fraction(), before, 1.0f / 26460.0f);
    EXPECT_FALSE (frame.enableRamp.isSmoothing());
    EXPECT_FLOAT_EQ (frame.enableRamp.getCurrentValue(), 0.0f);
}

TEST (StageFrame, StartsWhereTheSwitchSaysWithoutFades)
{
    dsp::StageFrame frame;
    // Before any rate is set the length is 150 ms at 48 kHz, with the lift fully in.
    EXPECT_EQ (frame.lift.length, 7200);
    EXPECT_EQ (frame.lift.position, 7200);
    frame.setRate (kRate);
    frame.startAt (true);
    EXPECT_EQ (frame.enter (true, false, 16), dsp::StageFrame::Entry::skipped);
    frame.startAt (false);
    EXPECT_FLOAT_EQ (mixes (frame, false, 1).front(), 1.0f);
}
