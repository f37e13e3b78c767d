#pragma once

#include <string>

namespace render
{
// The shortest decimal text that reads back as the same value: 0.1f gives "0.1", not
// "0.100000001"; whole numbers print without a point.
std::string shortestText (float value);
std::string shortestText (double value);

// A finite decimal number and nothing else ("3", "-2.5", "1e3"): no spaces, no trailing text.
bool parseFiniteNumber (const std::string& text, double& out);
} // namespace render
