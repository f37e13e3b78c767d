#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dsp/BranchFreeSelect.h"

namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

const float kValues[] { 0.0f, -0.0f, 1.0f, -3.5f, std::numeric_limits<float>::denorm_min(),
                        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max() };
} // namespace

// The select stands in for a conditional in recursions whose output must keep its bits:
// it must hand back exactly the chosen value, signed zeros, NaNs and subnormals included,
// which an arithmetic blend (b + m · (a − b)) would not.
TEST (BranchFreeSelect, ReturnsTheChosenValueBitForBit)
{
    for (const float a : kValues)
        for (const float b : kValues)
        {
            EXPECT_TRUE (sameBits (dsp::selectWithoutBranch (true, a, b), a)) << a << ' ' << b;
            EXPECT_TRUE (sameBits (dsp::selectWithoutBranch (false, a, b), b)) << a << ' ' << b;
        }
}

// The smoothing steps pick between two finished candidates by comparing target and state:
// the first only where the comparison holds strictly, so equal values (0 and −0 among
// them) and a NaN on either side take the second, as the conditional form does.
TEST (BranchFreeSelect, SelectWhereLessTakesTheFirstOnlyWhereStrictlyLess)
{
    for (const float x : kValues)
        for (const float y : kValues)
        {
            EXPECT_TRUE (sameBits (dsp::selectWhereLess (x, y, -0.0f, 2.5f), x < y ? -0.0f : 2.5f)) << x << ' ' << y;
            for (const float a : kValues)
            {
                EXPECT_TRUE (sameBits (dsp::selectWhereLess (x, y, a, 7.0f), x < y ? a : 7.0f)) << a;
                EXPECT_TRUE (sameBits (dsp::selectWhereLess (x, y, 7.0f, a), x < y ? 7.0f : a)) << a;
            }
        }
}
