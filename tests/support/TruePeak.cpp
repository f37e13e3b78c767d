/*
 * Estimates how high a sampled signal rises between its samples by interpolating at fractional
 * positions and keeping the largest magnitude. One measurement borrows the kernel of the dsp code
 * and looks back from the newest sample; the other designs its own longer Kaiser-windowed sinc and
 * reads samples on both sides of each point. Each kernel is built once, on first use.
 */
#include "support/TruePeak.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/TruePeakKernel.h"

namespace test
{
double limiterDetectedPeak (const std::vector<float>& signal, size_t from, size_t to)
{
    static const auto kernel = dsp::designTruePeakKernel();
    // The end is clamped to the signal, and the loop's lower bound keeps n - j from going below
    // zero. A signal shorter than one window therefore gives 0.
    to = std::min (to, signal.size());
    double peak = 0.0;
    // Window ending at sample n: the first tap meets the newest sample.
    for (size_t n = std::max (from, (size_t) dsp::kTruePeakTaps - 1); n < to; ++n)
    {
        peak = std::max (peak, (double) std::abs (signal[n - 12])); // the centre of the window
        for (const auto& branch : kernel)
        {
            double sum = 0.0;
            for (int j = 0; j < dsp::kTruePeakTaps; ++j)
                sum += branch[(size_t) j] * signal[n - (size_t) j];
            peak = std::max (peak, std::abs (sum));
        }
    }
    return peak;
}

namespace
{
constexpr int kPhases = 8;
constexpr int kHalfTaps = 64;

double besselI0 (double z)
{
    // Sums the squares of (z/2)^k / k!, each term made from the one before it. At z = 12 the terms
    // shrink once k passes 6.
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 60; ++k)
    {
        term *= 0.5 * z / (double) k;
        sum += term * term;
    }
    return sum;
}

// phases[p][j]: the weight of sample n = m - j + kHalfTaps for the point p / 8 after m.
using LongKernel = std::array<std::array<double, 2 * kHalfTaps>, kPhases>;

LongKernel designLongKernel()
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double beta = 12.0;
    LongKernel k {};
    for (int p = 0; p < kPhases; ++p)
        for (int j = 0; j < 2 * kHalfTaps; ++j)
        {
            // For p = 4 and j = 64 the sample is m itself and t is 0.5, so the sinc is about
            // 0.637.
            const double t = (double) (j - kHalfTaps) + (double) p / kPhases; // from sample n to the point
            const double sinc = std::abs (t) < 1e-12 ? 1.0 : std::sin (pi * t) / (pi * t);
            const double x = t / (double) kHalfTaps;
            const double window = std::abs (x) >= 1.0 ? 0.0 : besselI0 (beta * std::sqrt (1.0 - x * x)) / besselI0 (beta);
            k[(size_t) p][(size_t) j] = sinc * window;
        }
    return k;
}
} // namespace

double truePeak (const std::vector<float>& signal, size_t from)
{
    static const LongKernel kernel = designLongKernel();
    const auto size = (long) signal.size();
    double peak = 0.0;
    for (long m = (long) from; m < size; ++m)
    {
        peak = std::max (peak, (double) std::abs (signal[(size_t) m]));
        // Phase 0 falls on sample m, which was read directly above.
        for (int p = 1; p < kPhases; ++p)
        {
            double sum = 0.0;
            for (int j = 0; j < 2 * kHalfTaps; ++j)
            {
                const long n = m - j + kHalfTaps;
                // Samples beyond either end count as zero.
                if (n >= 0 && n < size)
                    sum += kernel[(size_t) p][(size_t) j] * (double) signal[(size_t) n];
            }
            peak = std::max (peak, std::abs (sum));
        }
    }
    return peak;
}
} // namespace test
