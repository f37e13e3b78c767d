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

// For i < n: out[i] = min (line[i], ..., line[i + window - 1]). `line` holds window - 1 + n;
// so does `scratch`, which the minimum uses for its partial results.
void slidingMinimum (const float* line, size_t n, size_t window, float* scratch, float* out) noexcept;

// For i < n: targets[i] = thresholds[i] / (peaks[i] > thresholds[i] ? peaks[i] : thresholds[i]),
// which is exactly 1 where the peak stays at or under its threshold.
void peakTargets (const float* peaks, const float* thresholds, size_t n, float* targets) noexcept;

// The gain follower from one chunk to the next: the smoothed gain, the running sum of the
// moving average over it, where the next value goes in the average's ring (the order the
// exact resum adds in) and the samples since that resum.
struct GainFollower
{
    float smoothed = 1.0f;
    double sum = 0.0;
    int ringIndex = 0;
    int resumCounter = 0;
};

// For i < n, the per-sample recurrence of the limiter's gain: the smoothed gain drops at
// once to held[i] below it, else releases towards it by `release` (and is exactly 1 when
// held[i] is 1 and the step no longer moves it); the running sum takes the new value and
// drops the one `window` back, and is recomputed exactly, in ring order, on the sample
// where resumCounter reaches resumInterval - 1; gains[i] = min (1, sum / window).
// `smoothed` holds the last `window` smoothed gains in time order, then receives the n new
// ones; `sums` (n) receives the running sums. Returns the smallest gain.
float followGains (const float* held, size_t n, float release, int window, int resumInterval, GainFollower& state,
                   float* smoothed, double* sums, float* gains) noexcept;
} // namespace dsp
