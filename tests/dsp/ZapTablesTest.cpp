/*
 * Checks the zap make-up in dB against fixed values for three characters, and the drive at both
 * ends of its range.
 */
#include <gtest/gtest.h>

#include "dsp/ZapTables.h"

TEST (ZapTables, MakeupReadsTheTableInterpolatesAndShrinksWithTheOthers)
{
    struct Case
    {
        int character;
        float amount, others, db;
    };
    // Amounts between table points are read on a straight line: glue at 0.125 lies halfway from 0
    // to -0.1, so -0.05. The others divide the result by 1 + 0.175 x their sum, so 2 gives 1.35.
    const Case cases[] {
        { zap::kGlue, 0.0f, 0.0f, 0.0f },     { zap::kGlue, 0.25f, 0.0f, -0.1f },  { zap::kGlue, 0.75f, 0.0f, 0.3f },
        { zap::kGlue, 1.0f, 0.0f, 0.8f },     { zap::kSmear, 0.5f, 0.0f, 0.2f },   { zap::kSmear, 1.0f, 0.0f, 1.4f },
        { zap::kPush, 0.25f, 0.0f, 0.3f },    { zap::kPush, 1.0f, 0.0f, 2.5f },
        { zap::kGlue, 0.125f, 0.0f, -0.05f }, // between table points
        { zap::kPush, 0.6f, 0.0f, 1.15f },    { zap::kSmear, 0.875f, 0.0f, 1.025f },
        { zap::kGlue, 1.0f, 2.0f, 0.8f / 1.35f }, // the other two at full
        { zap::kPush, 0.5f, 1.0f, 0.85f / 1.175f },
        { zap::kPush, -0.2f, 0.0f, 0.0f }, // clamped below and above
        { zap::kSmear, 1.5f, 0.0f, 1.4f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (zap::makeupDb (c.character, c.amount, c.others), c.db, 1e-5)
            << c.character << " at " << c.amount << " with " << c.others;

    EXPECT_FLOAT_EQ (zap::driveFor (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (zap::driveFor (1.0f), 2.5f);
}
