#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace dsp
{
// The limiter's 8x interpolator: 8 polyphase branches of 24 taps. Branch b, applied to
// the 24 newest samples (the first tap meets the newest), estimates the signal
// (b + 0.5) / 8 of a sample after the one 12 samples back. Each branch is scaled to
// unity gain at DC so that a steady level reads the same on every phase.
constexpr int kTruePeakPhases = 8;
constexpr int kTruePeakTaps = 24;

using TruePeakKernel = std::array<std::array<float, kTruePeakTaps>, kTruePeakPhases>;

// How the branches are fitted. 24 taps cannot interpolate the top of the band: a
// windowed sinc reads a 0.45 fs component up to 1.6 dB low and one at Nyquist 14 dB
// low, and the limiter sits right after the downsampler, whose half-band transition
// leaves real energy there. So each branch is a weighted least-squares fit to its
// fractional delay over the whole band: exact below 0.30 fs, weighted like the
// downsampler's output spectrum above 0.38 fs (down to -12 dB at Nyquist), and asked to
// read up to 3 dB high from 0.32 fs on, so that what it cannot place in time it
// over-reads rather than misses.
struct TruePeakKernelDesign
{
    static constexpr int kGridPoints = 3000;
    static constexpr double kExactBelow = 0.30;   // cycles per sample
    static constexpr double kExactWeight = 100.0; // power weight of that band
    static constexpr double kSpectrumFrom = 0.38;
    static constexpr double kSpectrumAtNyquistDb = -12.0;
    static constexpr double kReadHighFrom = 0.32;
    static constexpr double kReadHighAtNyquistDb = 3.0;
    static constexpr double kCentre = 12.0; // samples from the newest to the interval's start
};

namespace detail
{
// Solves the symmetric positive definite system a · x = b in place (Cholesky).
template <size_t Size>
void solveSymmetric (std::array<std::array<double, Size>, Size>& a, std::array<double, Size>& b) noexcept
{
    constexpr int N = (int) Size;
    for (int j = 0; j < N; ++j)
    {
        double d = a[(size_t) j][(size_t) j];
        for (int k = 0; k < j; ++k)
            d -= a[(size_t) j][(size_t) k] * a[(size_t) j][(size_t) k];
        d = std::sqrt (d);
        a[(size_t) j][(size_t) j] = d;
        for (int i = j + 1; i < N; ++i)
        {
            double s = a[(size_t) i][(size_t) j];
            for (int k = 0; k < j; ++k)
                s -= a[(size_t) i][(size_t) k] * a[(size_t) j][(size_t) k];
            a[(size_t) i][(size_t) j] = s / d;
        }
    }
    for (int i = 0; i < N; ++i)
    {
        double s = b[(size_t) i];
        for (int k = 0; k < i; ++k)
            s -= a[(size_t) i][(size_t) k] * b[(size_t) k];
        b[(size_t) i] = s / a[(size_t) i][(size_t) i];
    }
    for (int i = N - 1; i >= 0; --i)
    {
        double s = b[(size_t) i];
        for (int k = i + 1; k < N; ++k)
            s -= a[(size_t) k][(size_t) i] * b[(size_t) k];
        b[(size_t) i] = s / a[(size_t) i][(size_t) i];
    }
}
} // namespace detail

inline TruePeakKernel designTruePeakKernel() noexcept
{
    using D = TruePeakKernelDesign;
    constexpr double pi = 3.14159265358979323846;
    constexpr int taps = kTruePeakTaps;

    // Power weight and wanted magnitude at frequency f (cycles per sample).
    auto weight = [] (double f) {
        double w = 1.0;
        if (f > D::kSpectrumFrom)
            w = std::pow (10.0, D::kSpectrumAtNyquistDb * (f - D::kSpectrumFrom) / (0.5 - D::kSpectrumFrom) / 10.0);
        return f <= D::kExactBelow ? w * D::kExactWeight : w;
    };
    auto magnitude = [] (double f) {
        if (f <= D::kReadHighFrom)
            return 1.0;
        return std::pow (10.0, D::kReadHighAtNyquistDb * (f - D::kReadHighFrom) / (0.5 - D::kReadHighFrom) / 20.0);
    };

    // The normal equations' matrix depends only on the tap distance.
    std::array<double, 2 * taps - 1> correlation {};
    for (int g = 0; g < D::kGridPoints; ++g)
    {
        const double f = 0.5 * (double) g / (double) (D::kGridPoints - 1);
        const double w = weight (f);
        for (int lag = 0; lag < 2 * taps - 1; ++lag)
            correlation[(size_t) lag] += w * std::cos (2.0 * pi * f * (double) lag);
    }

    TruePeakKernel kernel {};
    for (int b = 0; b < kTruePeakPhases; ++b)
    {
        const double delay = D::kCentre - ((double) b + 0.5) / (double) kTruePeakPhases;

        std::array<std::array<double, taps>, taps> normal {};
        for (int j = 0; j < taps; ++j)
            for (int k = 0; k < taps; ++k)
                normal[(size_t) j][(size_t) k] = correlation[(size_t) std::abs (j - k)];

        std::array<double, taps> h {};
        for (int g = 0; g < D::kGridPoints; ++g)
        {
            const double f = 0.5 * (double) g / (double) (D::kGridPoints - 1);
            const double wm = weight (f) * magnitude (f);
            for (int j = 0; j < taps; ++j)
                h[(size_t) j] += wm * std::cos (2.0 * pi * f * ((double) j - delay));
        }

        detail::solveSymmetric (normal, h);

        double sum = 0.0;
        for (double tap : h)
            sum += tap;
        for (int j = 0; j < taps; ++j)
            kernel[(size_t) b][(size_t) j] = (float) (h[(size_t) j] / sum);
    }
    return kernel;
}
} // namespace dsp
