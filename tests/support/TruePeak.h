#pragma once

#include <cstddef>
#include <vector>

namespace test
{
// Largest magnitude of a signal seen through the limiter's own 8 x 24-tap interpolator
// (and the centre sample): what the limiter promises to hold under its ceiling.
double limiterDetectedPeak (const std::vector<float>& signal, size_t from, size_t to);

// The true peak as a meter independent of the limiter reads it: the whole signal
// interpolated 8x by a long (128 taps a phase) Kaiser-windowed sinc, its largest
// magnitude from sample `from` on. Run over the whole signal, so that a segment's edges
// do not ring.
double truePeak (const std::vector<float>& signal, size_t from = 0);
} // namespace test
