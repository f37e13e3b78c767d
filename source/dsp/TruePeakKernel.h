#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace dsp
{
// The limiter's 8x interpolator: a Kaiser-windowed sinc (beta 8) of 192 taps, split into
// 8 polyphase branches of 24 taps. Each branch is scaled to unity gain at DC so that a
// steady level reads the same on every phase.
constexpr int kTruePeakPhases = 8;
constexpr int kTruePeakTaps = 24;

using TruePeakKernel = std::array<std::array<float, kTruePeakTaps>, kTruePeakPhases>;

// Zeroth-order modified Bessel function of the first kind, by its power series
// (40 terms: far past double precision for the window's arguments up to 8).
inline double besselI0 (double z) noexcept
{
    const double half = 0.5 * z;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 40; ++k)
    {
        term *= half / (double) k;
        sum += term * term;
    }
    return sum;
}

inline TruePeakKernel designTruePeakKernel() noexcept
{
    constexpr int length = kTruePeakPhases * kTruePeakTaps;
    constexpr double pi = 3.14159265358979323846;
    constexpr double beta = 8.0;
    constexpr double i0OfBeta = 427.56411572180474;

    std::array<double, length> taps {};
    for (int i = 0; i < length; ++i)
    {
        const double u = ((double) i - 95.5) * 0.125;
        const double sinc = std::abs (u) < 1e-12 ? 1.0 : std::sin (pi * u) / (pi * u);
        const double x = 2.0 * (double) i / (double) (length - 1) - 1.0;
        const double window = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - x * x))) / i0OfBeta;
        taps[(size_t) i] = sinc * window;
    }

    TruePeakKernel kernel {};
    for (int b = 0; b < kTruePeakPhases; ++b)
    {
        double branchSum = 0.0;
        for (int j = 0; j < kTruePeakTaps; ++j)
            branchSum += taps[(size_t) (j * kTruePeakPhases + b)];
        for (int j = 0; j < kTruePeakTaps; ++j)
            kernel[(size_t) b][(size_t) j] = (float) (taps[(size_t) (j * kTruePeakPhases + b)] / branchSum);
    }
    return kernel;
}
} // namespace dsp
