#pragma once

#include <cmath>
#include <cstddef>

namespace test
{
// The character stage's arithmetic between its recursions, one sample at a time, written as
// the stage's per-sample loops wrote it: the reference its vector passes must equal bit for bit.
struct PlainCharacterBlocks
{
    static void divideByDrive (const double* num, const float* drive, double* out, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            out[i] = num[i] / (double) drive[i];
    }

    static void pushArguments (const float* x, const float* level, const float* drive, double* args,
                               double* offsets, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const double bias = 0.5 * (double) level[i];
            const double d = (double) drive[i];
            args[i] = ((double) x[i] + bias) * d;
            offsets[i] = bias * d;
        }
    }

    static void pushDistortion (const double* curved, const double* offsets, const float* drive, const float* dry,
                                double* out, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            out[i] = (curved[i] - offsets[i]) / (double) drive[i] - (double) dry[i];
    }

    static float mix (float x, float y, float wet, float gain) { return gain * (x + wet * (y - x)); }

    static void wetMix (float* x, const float* y, const float* wet, const float* gain, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            x[i] = mix (x[i], y[i], wet[i], gain[i]);
    }

    static void blendMix (float* x, const float* y, const float* blend, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            x[i] = blend[i] * y[i] + (1.0f - blend[i]) * x[i];
    }
};

// Push's envelope on one channel: attack while the magnitude rises above it, release otherwise.
struct PlainPushEnvelope
{
    float level = 0.0f;

    float process (float x, float attackCoeff, float releaseCoeff)
    {
        const float magnitude = std::abs (x);
        const float coeff = magnitude > level ? attackCoeff : releaseCoeff;
        level = (level - magnitude) * coeff + magnitude;
        return level;
    }
};
} // namespace test
