#pragma once

#include <string>

namespace render
{
// The shortest decimal text that reads back as the same value: 0.1f gives "0.1", not
// "0.100000001"; whole numbers print without a point.
std::string shortestText (float value);
std::string shortestText (double value);
} // namespace render
