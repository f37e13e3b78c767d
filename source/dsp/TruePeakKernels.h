#pragma once

#include "dsp/TruePeakKernel.h"

#include <cstddef>

namespace dsp
{
// The limiter's inner loops, vectorised across consecutive samples: each lane repeats the
// plain per-sample sums (in the same order, multiplies and adds never fused), so every
// CPU gives the same result bit for bit.

// Taps by tap index then branch: taps[j][b] meets the sample j before the newest.
using TruePeakTaps = float[kTruePeakTaps][kTruePeakPhases];

// For i < n: peaks[i] = max (peaks[i], |newest[i - 12]|, max over b of |sum_j taps[j][b] *
// newest[i - j]|), each branch summed from j = 0 up. `newest` has 23 samples before it.
void truePeakWindows (const float* newest, size_t n, const TruePeakTaps& taps, float* peaks) noexcept;

// The largest |x[i]| for i < n; 0 for none.
float largestMagnitude (const float* x, size_t n) noexcept;

// For i < n: out[i] = min (line[i], ..., line[i + window - 1]). `line` holds window - 1 + n.
void slidingMinimum (const float* line, size_t n, size_t window, float* out) noexcept;
} // namespace dsp
