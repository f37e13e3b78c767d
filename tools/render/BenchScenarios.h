#pragma once

#include <string>
#include <vector>

#include "Options.h"

namespace render
{
struct BenchScenario
{
    std::string name;
    std::vector<Assignment> settings; // on top of the defaults, in order
};

// "default", "all-2x", "all-4x", then each stage alone; "custom" when extra is not empty.
std::vector<BenchScenario> benchScenarios (const std::vector<Assignment>& extra);
} // namespace render
