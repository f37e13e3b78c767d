/*
 * Holds the windowed peak, largest magnitude and sliding minimum kernels to exact equality with
 * plain scalar loops. The noise is drawn once from fixed seeds, before the loop over dispatch
 * targets, so each target works on the same input.
 */
#include "dsp/TruePeakKernels.h"
#include "support/DispatchTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<float> noise (size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> sample (-1.5f, 1.5f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = sample (random);
    return x;
}

// The branches as the limiter's plain twin sums them: tap by tap from the newest sample.
float plainWindowPeak (const float* newest, const dsp::TruePeakTaps& taps)
{
    float peak = std::abs (newest[-12]);
    for (int b = 0; b < dsp::kTruePeakPhases; ++b)
    {
        float acc = 0.0f;
        // Float sums depend on the order of addition, so reordering this loop could break the
        // exact comparison.
        for (int j = 0; j < dsp::kTruePeakTaps; ++j)
            acc += taps[j][b] * newest[-j];
        peak = std::max (peak, std::abs (acc));
    }
    return peak;
}
} // namespace

// Lengths cover whole vectors, a remainder and less than one vector on every target.
TEST (TruePeakKernels, EveryDispatchTargetGivesThePlainLoopsResultBitForBit)
{
    const auto kernel = dsp::designTruePeakKernel();
    dsp::TruePeakTaps taps;
    // The design is indexed branch first and the taps table tap first, so this copy transposes it.
    for (int j = 0; j < dsp::kTruePeakTaps; ++j)
        for (int b = 0; b < dsp::kTruePeakPhases; ++b)
            taps[j][b] = kernel[(size_t) b][(size_t) j];

    // The 23 extra samples are history: the window at i = 0 reaches back to line[0].
    const auto line = noise (23 + 200, 5);
    // The longest case, n = 200 with window 99, reads 200 + 99 - 1 = 298 targets, so 300 are
    // enough.
    auto targets = noise (300, 9);
    for (auto& t : targets)
        t = std::abs (t) / 1.5f;

    test::forEachDispatchTarget (
        [&]
        {
        for (const size_t n : { (size_t) 1, (size_t) 7, (size_t) 16, (size_t) 64, (size_t) 77, (size_t) 200 })
        {
            // Starting from 0.25 instead of zero shows that the kernel keeps a larger value
            // already in peaks.
            std::vector<float> peaks (n, 0.25f), expected (n, 0.25f);
            dsp::truePeakWindows (line.data() + 23, n, taps, peaks.data());
            for (size_t i = 0; i < n; ++i)
                expected[i] = std::max (expected[i], plainWindowPeak (line.data() + 23 + i, taps));
            ASSERT_EQ (peaks, expected) << n;

            float largest = 0.0f;
            for (size_t i = 0; i < n; ++i)
                largest = std::max (largest, std::abs (line[i]));
            ASSERT_EQ (dsp::largestMagnitude (line.data(), n), largest) << n;

            for (const size_t window : { (size_t) 1, (size_t) 4, (size_t) 51, (size_t) 99 })
            {
                std::vector<float> held (n), wanted (n), scratch (n + window - 1);
                dsp::slidingMinimum (targets.data(), n, window, scratch.data(), held.data());
                // Each window looks forward, covering targets i to i + window - 1.
                for (size_t i = 0; i < n; ++i)
                    wanted[i] = *std::min_element (targets.begin() + (long) i, targets.begin() + (long) (i + window));
                ASSERT_EQ (held, wanted) << n << " window " << window;
            }
        }
        EXPECT_EQ (dsp::largestMagnitude (line.data(), 0), 0.0f);
    });
}
