#pragma once

#include "dsp/AntiAliasedCurves.h"

#include <cmath>

namespace test
{
// The soft curves and their antiderivative quotient written the plain way, one sample at
// a time with the C library, as the saturation stage and the character stage compute
// them. The block kernels must stay within 1e-6 of these.
inline double plainCurve (dsp::SoftCurve curve, double u)
{
    if (curve == dsp::SoftCurve::character)
        return (2.0 / 3.0) * std::tanh (1.5 * u);
    const double t = std::tanh (u);
    return curve == dsp::SoftCurve::symmetric ? t : t + 0.2 * t * t;
}

inline float plainCurve (dsp::SoftCurve curve, float u)
{
    if (curve == dsp::SoftCurve::character)
        return (2.0f / 3.0f) * std::tanh (1.5f * u);
    const float t = std::tanh (u);
    return curve == dsp::SoftCurve::symmetric ? t : t + 0.2f * t * t;
}

inline double plainAntiderivative (dsp::SoftCurve curve, double u)
{
    constexpr double ln2 = 0.69314718055994530942;
    if (curve == dsp::SoftCurve::character)
    {
        const double v = std::abs (1.5 * u);
        return (std::log1p (std::exp (-2.0 * v)) + v - ln2) / 2.25;
    }
    const double a = std::abs (u);
    const double logCosh = a + std::log1p (std::exp (-2.0 * a)) - ln2;
    return curve == dsp::SoftCurve::symmetric ? logCosh : logCosh + 0.2 * (u - std::tanh (u));
}

struct PlainAntiAliasedCurve
{
    dsp::SoftCurve curve;
    double prevArg = 0.0;
    double prevAntiderivative = 0.0;

    double process (double u)
    {
        const double step = u - prevArg;
        const double antiderivative = plainAntiderivative (curve, u);
        const double quotient = std::abs (step) > 1e-6 ? (antiderivative - prevAntiderivative) / step
                                                       : (double) plainCurve (curve, (float) ((u + prevArg) * 0.5));
        prevArg = u;
        prevAntiderivative = antiderivative;
        return quotient + 0.5 * step;
    }
};
} // namespace test

namespace test
{
// Smear's feedback loop one sample at a time: the character curve fed back through a
// one-pole low-pass.
struct PlainSmear
{
    float feedback = 0.0f;
    float lowpass = 0.0f;

    float process (float x, float drive, float lowpassCoeff)
    {
        lowpass = (1.0f - lowpassCoeff) * feedback + lowpassCoeff * lowpass;
        feedback = plainCurve (dsp::SoftCurve::character, drive * (x + 0.29f * lowpass)) / drive;
        return feedback;
    }
};
} // namespace test
