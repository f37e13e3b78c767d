#pragma once

#include <cstddef>
#include <vector>

namespace test
{
// Largest magnitude of a signal seen through the limiter's own 8 x 24-tap interpolator
// (and the centre sample): what the limiter promises to hold under its ceiling.
double limiterDetectedPeak (const std::vector<float>& signal, size_t from, size_t to);
} // namespace test
