#include "dsp/ParameterRamp.h"

#include <gtest/gtest.h>

// 20 ms at whatever rate, a straight line, and the target itself at the end.
TEST (ParameterRamp, GlidesInTwentyMillisecondsAndLandsExactlyOnTheTarget)
{
    for (double rate : { 44100.0, 96000.0, 768000.0 })
    {
        SCOPED_TRACE (rate);
        dsp::ParameterRamp ramp;
        ramp.setRate (rate);
        ramp.jumpTo (-3.7f);
        ramp.setTarget (11.3f);
        const int length = dsp::rampLength (0.02, rate);
        for (int n = 1; n < length; ++n)
        {
            const float v = ramp.next();
            ASSERT_NEAR (v, -3.7 + 15.0 * n / length, 1e-3) << n;
            ASSERT_TRUE (ramp.isGliding());
        }
        EXPECT_EQ (ramp.next(), 11.3f);
        EXPECT_FALSE (ramp.isGliding());
        EXPECT_EQ (ramp.next(), 11.3f);
    }
}

TEST (ParameterRamp, ANewTargetStartsAFreshGlideFromWhereTheValueIs)
{
    dsp::ParameterRamp ramp;
    ramp.setRate (1000.0); // 20 samples
    ramp.jumpTo (0.0f);
    ramp.setTarget (20.0f);
    for (int n = 0; n < 10; ++n)
        ramp.next();
    ramp.setTarget (0.0f); // from 10 back to 0 in 20 steps
    EXPECT_NEAR (ramp.next(), 9.5f, 1e-5f);
    ramp.setTarget (0.0f); // the same target again changes nothing
    EXPECT_NEAR (ramp.next(), 9.0f, 1e-5f);

    ramp.skip (5);
    EXPECT_NEAR (ramp.getCurrent(), 6.5f, 1e-5f);
    ramp.skip (1000);
    EXPECT_EQ (ramp.getCurrent(), 0.0f);
    EXPECT_FALSE (ramp.isGliding());

    // A new rate lands on the target.
    ramp.setTarget (5.0f);
    ramp.next();
    ramp.setRate (48000.0);
    EXPECT_EQ (ramp.getCurrent(), 5.0f);
    EXPECT_FALSE (ramp.isGliding());
}
