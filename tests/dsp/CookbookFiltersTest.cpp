/*
 * Compares filter designs with known gains in two ways. The shelf and bell coefficients are
 * evaluated directly as a transfer function, which involves no filter state. The bell is then run
 * as a recursive section on a sine and its output level measured, which also exercises the
 * section's arithmetic and memories.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "dsp/CookbookFilters.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 88200.0;

// Evaluates the transfer function on the unit circle, with z1 standing for one sample of delay.
// The leading 1.0 in the denominator means the coefficients must already be divided by a0.
double gainDb (const dsp::BiquadCoefficients& c, double frequency, double rate = kRate)
{
    const auto z1 = std::polar (1.0, -2.0 * kPi * frequency / rate);
    const auto h = (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1);
    return 20.0 * std::log10 (std::abs (h));
}
} // namespace

TEST (CookbookFilters, ShelvesReachTheirGainsAndCancelEachOther)
{
    // The gain argument is the square root of the plateau gain: 2 gives a factor of 4, or 12.04
    // dB, at the top and 6.02 dB at the corner.
    const auto pre = dsp::highShelf (4000.0, kRate, 2.0, 0.707);
    const auto de = dsp::highShelf (4000.0, kRate, 0.5, 0.707);

    EXPECT_NEAR (gainDb (pre, 0.0), 0.0, 1e-9);
    EXPECT_NEAR (gainDb (pre, 4000.0), 6.0206, 1e-3); // half the shelf at the corner
    EXPECT_NEAR (gainDb (pre, kRate / 2.0), 12.0412, 1e-3);
    EXPECT_NEAR (gainDb (de, kRate / 2.0), -12.0412, 1e-3);

    for (double f : { 20.0, 200.0, 1000.0, 4000.0, 10000.0, 30000.0 })
        EXPECT_NEAR (gainDb (pre, f) + gainDb (de, f), 0.0, 1e-9) << f;
}

TEST (CookbookFilters, PeakingBellIsThreeDecibelsAtItsCentreOnly)
{
    for (double rate : { 88200.0, 192000.0, 768000.0 })
    {
        SCOPED_TRACE (rate);
        // Here too the peak is the argument squared: 1.1885022 squared is 1.41254, which is 3 dB.
        const auto bump = dsp::peaking (50.0, rate, 1.1885022, 0.5);
        EXPECT_NEAR (gainDb (bump, 50.0, rate), 3.0, 1e-4);
        EXPECT_NEAR (gainDb (bump, 0.0, rate), 0.0, 1e-6);
        EXPECT_NEAR (gainDb (bump, 1000.0, rate), 0.030, 0.002);
        EXPECT_NEAR (gainDb (bump, rate / 2.0, rate), 0.0, 1e-6);
    }
}

TEST (CookbookFilters, DoubleSectionFollowsItsDesignAtLowFrequencies)
{
    // The 50 Hz bump holds its design up to 4x 192 kHz.
    for (double rate : { 88200.0, 768000.0 })
    {
        SCOPED_TRACE (rate);
        dsp::DoubleBiquad bump;
        bump.setCoefficients (dsp::peaking (50.0, rate, 1.1885022, 0.5));

        const int length = (int) rate; // one second: 50 whole cycles
        double re = 0.0, im = 0.0;
        for (int n = 0; n < length; ++n)
        {
            const double w = 2.0 * kPi * 50.0 * n / rate;
            const double y = bump.process (0.01 * std::sin (w));
            // The first half second lets the filter settle. The second half holds 25 whole cycles,
            // so the sine and cosine sums pick out the 50 Hz part without leakage.
            if (n >= length / 2)
            {
                re += y * std::cos (w);
                im += y * std::sin (w);
            }
        }
        // Over N samples each correlation sums to its amplitude times N / 2, hence the factor 2 /
        // N with N = length / 2.
        const double amplitude = 2.0 * std::sqrt (re * re + im * im) / (length / 2);
        EXPECT_NEAR (20.0 * std::log10 (amplitude / 0.01), 3.0, 1e-3);

        bump.clearMemories();
        EXPECT_EQ (bump.process (0.0), 0.0);
    }
}
