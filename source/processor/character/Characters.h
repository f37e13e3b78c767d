#pragma once

#include <cmath>

#include "dsp/AntiAliasedCurves.h"
#include "dsp/AntiAliasedSaturator.h"
#include "dsp/Biquad.h"
#include "dsp/CookbookFilters.h"
#include "dsp/SmearFeedback.h"

// The three ZAP! characters, one channel each, over a run of samples at a time: the
// recursive filters and envelopes go sample by sample, the curves' transcendental parts
// over the whole run in vector lanes.

// One character's share of each sample of a run: its drive into the curve, and the
// blend's weights, so that the mix is gain · (x + wet · (y − x)).
struct CharacterRun
{
    static constexpr int kMaxLength = 256;

    const float* drive;
    const float* wet;  // the amount times the on/off blend
    const float* gain; // the make-up, faded with the blend
    int length;

    float mix (int i, float x, float y) const noexcept { return gain[i] * (x + wet[i] * (y - x)); }
};

// Glue: pre-emphasis, the soft curve, the matching de-emphasis and a 50 Hz head bump.
// The shelves cancel each other, so only the curve's colour and the bump remain.
struct GlueChannel
{
    dsp::DoubleBiquad preEmphasis, deEmphasis, headBump;
    dsp::AntiAliasedSaturator saturator;

    void process (float* samples, const CharacterRun& run) noexcept
    {
        double args[CharacterRun::kMaxLength], curved[CharacterRun::kMaxLength];
        for (int i = 0; i < run.length; ++i)
            args[i] = preEmphasis.process ((double) samples[i]) * (double) run.drive[i];
        dsp::antiAliasedCurveBlock (dsp::SoftCurve::character, args, curved, (size_t) run.length, saturator.prevArg,
                                    saturator.prevAntiderivative);
        for (int i = 0; i < run.length; ++i)
        {
            const float y = (float) headBump.process (deEmphasis.process (curved[i] / (double) run.drive[i]));
            samples[i] = run.mix (i, samples[i], y);
        }
    }

    void clearMemories() noexcept
    {
        preEmphasis.clearMemories();
        deEmphasis.clearMemories();
        headBump.clearMemories();
        saturator.clearMemories();
    }
};

// Smear: the curve fed back on itself through a low-pass, thickening the low end. Its
// loop waits on every sample, so both channels (two at most) run side by side in one vector.
inline void smearChannels (float* const* samples, int numChannels, const CharacterRun& run, float lowpassCoeff,
                           dsp::SmearMemory* memories) noexcept
{
    float smeared[2][CharacterRun::kMaxLength];
    float* outs[2] { smeared[0], smeared[1] };
    dsp::smearFeedbackBlock (samples, outs, numChannels, (size_t) run.length, run.drive, lowpassCoeff, memories);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < run.length; ++i)
            samples[c][i] = run.mix (i, samples[c][i], smeared[c][i]);
}

// Push: the level moves the curve's operating point, so loud passages distort
// asymmetrically. Only the distortion is added back, with the bias's own offset
// subtracted and a high-pass against what the moving bias leaves behind.
struct PushChannel
{
    float envelope = 0.0f;
    dsp::Biquad highPass;
    dsp::AntiAliasedSaturator saturator;

    void process (float* samples, const CharacterRun& run, float attackCoeff, float releaseCoeff) noexcept
    {
        double args[CharacterRun::kMaxLength], offsets[CharacterRun::kMaxLength], curved[CharacterRun::kMaxLength];
        float level = envelope;
        for (int i = 0; i < run.length; ++i)
        {
            const float x = samples[i];
            const float magnitude = std::abs (x);
            const float coeff = magnitude > level ? attackCoeff : releaseCoeff;
            level = (level - magnitude) * coeff + magnitude;

            const double bias = 0.5 * (double) level;
            const double d = (double) run.drive[i];
            args[i] = ((double) x + bias) * d;
            offsets[i] = bias * d;
        }
        envelope = level;

        dsp::antiAliasedCurveBlock (dsp::SoftCurve::character, args, curved, (size_t) run.length, saturator.prevArg,
                                    saturator.prevAntiderivative);
        dsp::softCurveBlock (dsp::SoftCurve::character, offsets, offsets, (size_t) run.length);
        for (int i = 0; i < run.length; ++i)
        {
            const float x = samples[i];
            const double distortion = (curved[i] - offsets[i]) / (double) run.drive[i] - (double) x;
            samples[i] = run.mix (i, x, x + (float) highPass.process (distortion));
        }
    }

    void clearMemories() noexcept
    {
        envelope = 0.0f;
        highPass.clearMemories();
        saturator.clearMemories();
    }
};
