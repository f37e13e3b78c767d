#pragma once

#include <cmath>

namespace dsp
{
// The character stage's soft curve f(u) = (2/3) tanh(1.5 u): unit slope at rest,
// bounded by ±2/3.
inline float saturatorCurve (float u) noexcept { return (2.0f / 3.0f) * std::tanh (1.5f * u); }
inline double saturatorCurve (double u) noexcept { return (2.0 / 3.0) * std::tanh (1.5 * u); }

// Its antiderivative, ln cosh (1.5 u) / 2.25, written so that it neither overflows
// nor loses the small-signal part for large |u|.
inline double saturatorAntiderivative (double u) noexcept
{
    constexpr double ln2 = 0.69314718055994530942;
    const double v = std::abs (1.5 * u);
    return (std::log1p (std::exp (-2.0 * v)) + v - ln2) / 2.25;
}

// The curve run through its antiderivative quotient (first-order anti-aliasing). The
// quotient lands half a sample late; adding half the step cancels that, so small
// signals pass with unit gain and no delay.
struct AntiAliasedSaturator
{
    static constexpr double kMinStep = 1e-6;

    double prevArg = 0.0;
    double prevAntiderivative = 0.0;

    double process (double u) noexcept
    {
        const double step = u - prevArg;
        const double antiderivative = saturatorAntiderivative (u);
        const double quotient = std::abs (step) > kMinStep
                                    ? (antiderivative - prevAntiderivative) / step
                                    : (double) saturatorCurve ((float) ((u + prevArg) * 0.5));
        prevArg = u;
        prevAntiderivative = antiderivative;
        return quotient + 0.5 * step;
    }

    void clearMemories() noexcept { prevArg = prevAntiderivative = 0.0; }
};
} // namespace dsp
