#pragma once

#include <hwy/targets.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace test
{
// Every instruction set the kernels were built for and this CPU runs, the baseline first.
inline std::vector<int64_t> dispatchTargets()
{
    auto targets = hwy::SupportedAndGeneratedTargets();
    std::reverse (targets.begin(), targets.end());
    return targets;
}

// Runs `check` once per dispatch target, then restores the normal choice.
template <typename Check>
void onEveryDispatchTarget (Check&& check)
{
    for (const auto target : dispatchTargets())
    {
        hwy::SetSupportedTargetsForTest (target);
        check (hwy::TargetName (target));
    }
    hwy::SetSupportedTargetsForTest (0);
}
} // namespace test
