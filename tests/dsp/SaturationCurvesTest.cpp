/*
 * Checks the saturation maths numerically: antiderivatives against their curves, the log-cosh
 * helper at extreme arguments, and the drive gain with its level compensation.
 */
#include <gtest/gtest.h>

#include "dsp/SaturationCurves.h"

namespace
{
TEST (SaturationCurves, AntiderivativesDifferentiateToTheirCurves)
{
    for (bool symmetric : { true, false })
    {
        EXPECT_EQ (dsp::saturationAntiderivative (0.0, symmetric), 0.0);
        for (double u : { -6.0, -1.3, -0.2, 0.05, 0.7, 2.5, 9.0 })
        {
            // The error of a central difference shrinks with h squared, so this step leaves room
            // for the 1e-8 bound without drowning in rounding.
            const double h = 1e-5;
            const double slope = (dsp::saturationAntiderivative (u + h, symmetric)
                                  - dsp::saturationAntiderivative (u - h, symmetric)) / (2.0 * h);
            EXPECT_NEAR (slope, dsp::saturationCurve (u, symmetric), 1e-8) << "u " << u << " symmetric " << symmetric;
        }
    }
}

TEST (SaturationCurves, LogCoshStaysFiniteForHugeArguments)
{
    // cosh (1000) overflows a double, so the result has to come from the limit |x| - ln 2.
    EXPECT_NEAR (dsp::logCosh (1000.0), 1000.0 - std::log (2.0), 1e-9);
    EXPECT_NEAR (dsp::logCosh (-1000.0), 1000.0 - std::log (2.0), 1e-9);
    EXPECT_NEAR (dsp::logCosh (0.3), std::log (std::cosh (0.3)), 1e-15);
}

TEST (SaturationCurves, DriveLawAndCompensation)
{
    EXPECT_NEAR (dsp::saturationDriveGain (0.0f), 0.1f, 1e-7);
    // The law is geometric: halfway between gains 0.1 and 5 lies sqrt (0.1 · 5) = 0.70711. Drives
    // outside 0 to 100 are clamped.
    EXPECT_NEAR (dsp::saturationDriveGain (50.0f), 0.70711f, 1e-5);
    EXPECT_NEAR (dsp::saturationDriveGain (100.0f), 5.0f, 1e-5);
    EXPECT_NEAR (dsp::saturationDriveGain (150.0f), 5.0f, 1e-5);
    EXPECT_NEAR (dsp::saturationDriveGain (-3.0f), 0.1f, 1e-7);

    // A level of 0.125 comes out of the symmetric curve at 0.125 whatever the drive.
    for (float drive : { 0.0f, 30.0f, 70.0f, 100.0f })
    {
        const float k = dsp::saturationDriveGain (drive);
        EXPECT_NEAR (dsp::saturationCurve (0.125f * k, true) * dsp::saturationCompensation (k), 0.125f, 1e-6);
    }
    EXPECT_NEAR (0.1f * dsp::saturationCompensation (0.1f), 1.000052f, 1e-6);
}
} // namespace
