#pragma once

#include <array>
#include <cmath>

#include "dsp/AntiAliasedSaturator.h"
#include "dsp/Biquad.h"
#include "dsp/CookbookFilters.h"

// Glue: pre-emphasis, the soft curve, the matching de-emphasis and a 50 Hz head bump.
// The shelves cancel each other, so only the curve's colour and the bump remain.
struct GlueChannel
{
    dsp::DoubleBiquad preEmphasis, deEmphasis, headBump;
    dsp::AntiAliasedSaturator saturator;

    float process (float x, float drive) noexcept
    {
        const double d = (double) drive;
        const double v = saturator.process (preEmphasis.process ((double) x) * d);
        return (float) headBump.process (deEmphasis.process (v / d));
    }

    void clearMemories() noexcept
    {
        preEmphasis.clearMemories();
        deEmphasis.clearMemories();
        headBump.clearMemories();
        saturator.clearMemories();
    }
};

// Smear: the curve fed back on itself through a low-pass, thickening the low end.
struct SmearChannel
{
    static constexpr float kFeedback = 0.29f;

    float feedback = 0.0f;
    float lowpass = 0.0f;

    float process (float x, float drive, float lowpassCoeff) noexcept
    {
        lowpass = (1.0f - lowpassCoeff) * feedback + lowpassCoeff * lowpass;
        feedback = dsp::saturatorCurve (drive * (x + kFeedback * lowpass)) / drive;
        return feedback;
    }

    void clearMemories() noexcept { feedback = lowpass = 0.0f; }
};

// Push: the level moves the curve's operating point, so loud passages distort
// asymmetrically. Only the distortion is added back, with the bias's own offset
// subtracted and a high-pass against what the moving bias leaves behind.
struct PushChannel
{
    float envelope = 0.0f;
    dsp::Biquad highPass;
    dsp::AntiAliasedSaturator saturator;

    float process (float x, float drive, float attackCoeff, float releaseCoeff) noexcept
    {
        const float level = std::abs (x);
        const float coeff = level > envelope ? attackCoeff : releaseCoeff;
        envelope = (envelope - level) * coeff + level;

        const double bias = 0.5 * (double) envelope;
        const double d = (double) drive;
        const double v = saturator.process (((double) x + bias) * d);
        const double distortion = (v - dsp::saturatorCurve (bias * d)) / d - (double) x;
        return x + (float) highPass.process (distortion);
    }

    void clearMemories() noexcept
    {
        envelope = 0.0f;
        highPass.clearMemories();
        saturator.clearMemories();
    }
};
