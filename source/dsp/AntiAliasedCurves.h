#pragma once

#include <cmath>
#include <cstddef>

#include "dsp/AntiAliasedSaturator.h"
#include "dsp/SaturationCurves.h"

namespace dsp
{
// The soft-clipping curves that run through a first-order antiderivative quotient, in
// block form: their antiderivatives (the costly part: an exp, a log1p and for one curve a
// tanh per value) are computed over the whole block in vector lanes, then the quotients.
// The formulas are those of saturationAntiderivative and saturatorAntiderivative, term for
// term, but that the transcendental functions are the vector ones (log1p(e) read as
// log(1 + e)) and the character curve's division by 2.25 a multiplication: within 1e-6
// relative.
enum class SoftCurve
{
    symmetric,  // the saturation stage's tanh(u)
    asymmetric, // the saturation stage's tanh(u) + 0.2 tanh²(u)
    character   // the character stage's (2/3) tanh(1.5 u)
};

// f(u[i]) for every i; `out` may be `u`.
void softCurveBlock (SoftCurve curve, const double* u, double* out, size_t n) noexcept;
void softCurveBlock (SoftCurve curve, const float* u, float* out, size_t n) noexcept;

// F(u[i]) for every i, with F' = f and F(0) = 0; `out` may be `u`.
void antiderivativeBlock (SoftCurve curve, const double* u, double* out, size_t n) noexcept;

// The anti-aliased curve over a block of arguments, continuing from the previous argument
// and antiderivative (and leaving them at the block's last): for each i, with step
// d = u[i] − u[i−1], out[i] = (F(u[i]) − F(u[i−1])) / d + d / 2, or, where |d| ≤ 1e-6,
// f((u[i] + u[i−1]) / 2) evaluated in float + d / 2, exactly as the per-sample saturators
// do it. The half step cancels the quotient's half-sample smoothing, so small signals
// pass with unit gain and no delay. `out` must not overlap `u`.
void antiAliasedCurveBlock (SoftCurve curve, const double* u, double* out, size_t n, double& prevArg,
                            double& prevAntiderivative) noexcept;

// One quotient of antiAliasedCurveBlock, from a pair of arguments and their antiderivatives,
// for a caller that forms its own pairs (a drive that changes at every sample re-bases the
// previous argument).
inline double antiAliasedQuotient (SoftCurve curve, double arg, double prevArg, double antiderivative,
                                   double prevAntiderivative) noexcept
{
    const double step = arg - prevArg;
    if (std::abs (step) > AntiAliasedSaturator::kMinStep)
        return (antiderivative - prevAntiderivative) / step + 0.5 * step;

    const float midpoint = (float) ((arg + prevArg) * 0.5);
    const float f = curve == SoftCurve::character ? saturatorCurve (midpoint)
                                                  : saturationCurve (midpoint, curve == SoftCurve::symmetric);
    return (double) f + 0.5 * step;
}
} // namespace dsp
