#pragma once

#include <algorithm>
#include <cmath>

namespace dsp
{
// The saturation stage's two soft-clipping curves, their antiderivatives for the
// anti-aliased path, and the drive and level-compensation laws.

inline constexpr double kSaturationLn2 = 0.69314718055994530942;
inline constexpr double kEvenHarmonicAmount = 0.2;   // weight of tanh² in the asymmetric curve
inline constexpr double kCompensationLevel = 0.125;  // a level the symmetric curve keeps at any drive
inline constexpr double kMinDriveGain = 0.1;         // -20 dB at drive 0
inline constexpr double kDriveGainSpan = 50.0;       // drive 100 gives 5.0 (+14 dB)

// ln cosh(u) without overflow for large |u|.
inline double logCosh (double u) noexcept
{
    const double a = std::abs (u);
    return a + std::log1p (std::exp (-2.0 * a)) - kSaturationLn2;
}

// Symmetric: tanh (odd harmonics). Asymmetric: t + 0.2 t² with t = tanh (adds even
// harmonics and a DC offset, which the stage's DC blocker removes).
inline double saturationCurve (double u, bool symmetric) noexcept
{
    const double t = std::tanh (u);
    return symmetric ? t : t + kEvenHarmonicAmount * t * t;
}

inline float saturationCurve (float u, bool symmetric) noexcept
{
    const float t = std::tanh (u);
    return symmetric ? t : t + (float) kEvenHarmonicAmount * t * t;
}

// F with F' = saturationCurve and F(0) = 0; d/du (u - tanh u) = tanh² u.
inline double saturationAntiderivative (double u, bool symmetric) noexcept
{
    const double f = logCosh (u);
    return symmetric ? f : f + kEvenHarmonicAmount * (u - std::tanh (u));
}

// Drive control 0…100 to the gain k into the curve.
inline float saturationDriveGain (float drive) noexcept
{
    if (! (drive >= 0.0f))
        return (float) kMinDriveGain;
    return (float) (kMinDriveGain * std::pow (kDriveGainSpan, (double) std::min (drive, 100.0f) / 100.0));
}

// Fixed make-up so that the drive changes tone more than loudness.
inline float saturationCompensation (float driveGain) noexcept
{
    return (float) (kCompensationLevel / std::tanh (kCompensationLevel * (double) driveGain));
}
} // namespace dsp
