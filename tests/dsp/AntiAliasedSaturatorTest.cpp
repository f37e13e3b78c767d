/*
 * Ties the saturator's antiderivative, its curve and its stateful process call to one another
 * through numerical properties. The static functions are checked first, then process is driven
 * with sines and a held value. Each process call depends on the argument and antiderivative left
 * by the one before, so every signal gets its own instance or a clear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dsp/AntiAliasedSaturator.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
}

TEST (AntiAliasedSaturator, AntiderivativeIsTheIntegralOfTheCurveWithoutOverflow)
{
    EXPECT_NEAR (dsp::saturatorAntiderivative (0.0), 0.0, 1e-15);
    for (double u : { -40.0, -3.0, -0.5, -0.01, 0.3, 1.0, 2.0, 8.0, 40.0 })
    {
        SCOPED_TRACE (u);
        // With h = 1e-5 the central difference errs by far less than the 1e-7 allowed, even at 40,
        // where the antiderivative is about 26.
        const double h = 1e-5;
        const double slope = (dsp::saturatorAntiderivative (u + h) - dsp::saturatorAntiderivative (u - h)) / (2.0 * h);
        EXPECT_NEAR (slope, dsp::saturatorCurve (u), 1e-7);
        EXPECT_DOUBLE_EQ (dsp::saturatorAntiderivative (u), dsp::saturatorAntiderivative (-u));
    }
    // ln cosh grows linearly far out: no overflow to infinity.
    EXPECT_NEAR (dsp::saturatorAntiderivative (1e6), (1.5e6 - std::log (2.0)) / 2.25, 1e-3);
    EXPECT_NEAR (dsp::saturatorCurve (0.001), 0.001, 1e-9);
    // The linear growth above has slope 1.5 / 2.25 = 2/3, which is the curve's bound.
    EXPECT_NEAR (dsp::saturatorCurve (100.0), 2.0 / 3.0, 1e-12);
}

TEST (AntiAliasedSaturator, SmallSignalsPassWithUnitGainAndNoDelay)
{
    dsp::AntiAliasedSaturator s;
    double worst = 0.0;
    for (int n = 0; n < 2000; ++n)
    {
        // One sample advances the sine by 0.0712 rad, so half a sample of delay would show as 1e-3
        // * 0.0356 = 3.6e-5.
        const double u = 1e-3 * std::sin (2.0 * kPi * 1000.0 * n / 88200.0);
        worst = std::max (worst, std::abs (s.process (u) - u));
    }
    // A plain antiderivative quotient would sit half a sample late: errors near 4e-5.
    EXPECT_LT (worst, 1e-8);
}

TEST (AntiAliasedSaturator, HeldInputUsesTheCurveAndLoudInputStaysNearItsBound)
{
    dsp::AntiAliasedSaturator s;
    s.process (0.8);
    // The first call loaded the memories with 0.8, so the step is now zero and a difference
    // quotient would be 0 / 0.
    EXPECT_NEAR (s.process (0.8), (double) dsp::saturatorCurve (0.8f), 1e-7);
    EXPECT_DOUBLE_EQ (s.prevArg, 0.8);
    EXPECT_DOUBLE_EQ (s.prevAntiderivative, dsp::saturatorAntiderivative (0.8));

    // A slow, 20 dB overdriven sine: the curve's bound plus at most half a step.
    dsp::AntiAliasedSaturator loud;
    double top = 0.0;
    for (int n = 0; n < 8820; ++n)
    {
        const double y = loud.process (10.0 * std::sin (2.0 * kPi * 50.0 * n / 88200.0));
        ASSERT_TRUE (std::isfinite (y));
        top = std::max (top, std::abs (y));
    }
    EXPECT_GT (top, 0.66);
    // The largest step is about 0.0356, which puts the limit near 0.6667 + 0.0178 = 0.6845.
    EXPECT_LT (top, 2.0 / 3.0 + 0.5 * 10.0 * 2.0 * kPi * 50.0 / 88200.0 + 1e-6);

    loud.clearMemories();
    EXPECT_EQ (loud.process (0.0), 0.0);
}
