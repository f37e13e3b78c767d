#pragma once

#include <gtest/gtest.h>

#include <hwy/targets.h>

#include <algorithm>

namespace test
{
// Runs `body` once for every instruction set the kernels were built for and this CPU has,
// the baseline first, with the dispatch pinned to it; stops at the first failing target.
template <class Body>
void forEachDispatchTarget (Body&& body)
{
    auto targets = hwy::SupportedAndGeneratedTargets();
    ASSERT_FALSE (targets.empty());
    std::reverse (targets.begin(), targets.end());
    for (const auto target : targets)
    {
        SCOPED_TRACE (hwy::TargetName (target));
        hwy::SetSupportedTargetsForTest (target);
        body();
        if (testing::Test::HasFailure())
            break;
    }
    hwy::SetSupportedTargetsForTest (0);
}
} // namespace test
