/*
 * Checks the dB-to-angle mapping at and between the scale's marks, then its gain-reduction form,
 * which holds positive input at the 0 dB angle.
 */
#include <gtest/gtest.h>

#include <limits>

#include "displays/VuScale.h"

TEST (VuScale, MarksAndTheLinesBetweenThem)
{
    // Off-mark values interpolate linearly: -15 is midway between -45 and -30 degrees, so -37.5.
    // Inputs of -30 and 9 clamp to the end marks.
    const struct { float db, degrees; } cases[] {
        { -20, -45 }, { -10, -30 }, { -7, -20 }, { -5, -11 }, { -3, 0 }, { -2, 7 }, { -1, 15 },
        { 0, 23 },    { 1, 30 },    { 2, 36 },   { 3, 42 },   { -15, -37.5f }, { -0.5f, 19 }, { 2.5f, 39 },
        { -30, -45 }, { 9, 42 },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ui::vuScaleDegrees (c.db), c.degrees) << c.db;
}

TEST (VuScale, TheNeedleShowsReductionOnly)
{
    EXPECT_FLOAT_EQ (ui::vuAngleDegrees (0.0f), 23.0f);
    EXPECT_FLOAT_EQ (ui::vuAngleDegrees (2.0f), 23.0f);
    EXPECT_FLOAT_EQ (ui::vuAngleDegrees (-6.0f), -15.5f);
    EXPECT_FLOAT_EQ (ui::vuAngleDegrees (-80.0f), -45.0f);
    EXPECT_FLOAT_EQ (ui::vuAngleDegrees (std::numeric_limits<float>::quiet_NaN()), 23.0f);
    // Minus infinity rests at 0 dB like NaN, while a finite -80 clamps to full deflection.
    EXPECT_FLOAT_EQ (ui::vuAngleDegrees (-std::numeric_limits<float>::infinity()), 23.0f);
}
