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
} // namespace

// The select stands in for a conditional in recursions whose output must keep its bits:
// it must hand back exactly the chosen value, signed zeros, NaNs and subnormals included,
// which an arithmetic blend (b + m · (a − b)) would not.
TEST (BranchFreeSelect, ReturnsTheChosenValueBitForBit)
{
    const float values[] { 0.0f, -0.0f, 1.0f, -3.5f, std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max() };
    for (const float a : values)
        for (const float b : values)
        {
            EXPECT_TRUE (sameBits (dsp::selectWithoutBranch (true, a, b), a)) << a << ' ' << b;
            EXPECT_TRUE (sameBits (dsp::selectWithoutBranch (false, a, b), b)) << a << ' ' << b;
        }
}
