#pragma once

#include <array>
#include <cmath>

#include "dsp/AntiAliasedCurves.h"
#include "dsp/AntiAliasedSaturator.h"
#include "dsp/Biquad.h"
#include "dsp/CookbookFilters.h"
#include "dsp/SmearFeedback.h"

// The three ZAP! characters over a run of samples at a time, for one or two channels: the
// recursive filters and envelopes go sample by sample with both channels in one loop, so
// the processor overlaps their latencies; the curves' transcendental parts go over the
// whole run in vector lanes.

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

    void clearMemories() noexcept
    {
        envelope = 0.0f;
        highPass.clearMemories();
        saturator.clearMemories();
    }
};

// Glue over a run of NumChannels channels (one or two), in place.
template <size_t NumChannels>
void glueChannels (GlueChannel* glue, float* const* samples, const CharacterRun& run) noexcept
{
    double args[NumChannels][CharacterRun::kMaxLength], curved[NumChannels][CharacterRun::kMaxLength];
    for (int i = 0; i < run.length; ++i)
        for (size_t c = 0; c < NumChannels; ++c)
            args[c][i] = glue[c].preEmphasis.process ((double) samples[c][i]) * (double) run.drive[i];
    for (size_t c = 0; c < NumChannels; ++c)
        dsp::antiAliasedCurveBlock (dsp::SoftCurve::character, args[c], curved[c], (size_t) run.length,
                                    glue[c].saturator.prevArg, glue[c].saturator.prevAntiderivative);
    for (int i = 0; i < run.length; ++i)
        for (size_t c = 0; c < NumChannels; ++c)
        {
            const float y = (float) glue[c].headBump.process (glue[c].deEmphasis.process (curved[c][i] / (double) run.drive[i]));
            samples[c][i] = run.mix (i, samples[c][i], y);
        }
}

// Push over a run of NumChannels channels (one or two), in place.
template <size_t NumChannels>
void pushChannels (PushChannel* push, float* const* samples, const CharacterRun& run, float attackCoeff,
                   float releaseCoeff) noexcept
{
    double args[NumChannels][CharacterRun::kMaxLength], offsets[NumChannels][CharacterRun::kMaxLength],
        curved[NumChannels][CharacterRun::kMaxLength];
    std::array<float, NumChannels> level;
    for (size_t c = 0; c < NumChannels; ++c)
        level[c] = push[c].envelope;
    for (int i = 0; i < run.length; ++i)
        for (size_t c = 0; c < NumChannels; ++c)
        {
            const float x = samples[c][i];
            const float magnitude = std::abs (x);
            auto& envelope = level[c];
            const float coeff = magnitude > envelope ? attackCoeff : releaseCoeff;
            envelope = (envelope - magnitude) * coeff + magnitude;

            const double bias = 0.5 * (double) envelope;
            const double d = (double) run.drive[i];
            args[c][i] = ((double) x + bias) * d;
            offsets[c][i] = bias * d;
        }

    for (size_t c = 0; c < NumChannels; ++c)
    {
        push[c].envelope = level[c];
        dsp::antiAliasedCurveBlock (dsp::SoftCurve::character, args[c], curved[c], (size_t) run.length,
                                    push[c].saturator.prevArg, push[c].saturator.prevAntiderivative);
        dsp::softCurveBlock (dsp::SoftCurve::character, offsets[c], offsets[c], (size_t) run.length);
    }

    for (int i = 0; i < run.length; ++i)
        for (size_t c = 0; c < NumChannels; ++c)
        {
            const float x = samples[c][i];
            const double distortion = (curved[c][i] - offsets[c][i]) / (double) run.drive[i] - (double) x;
            samples[c][i] = run.mix (i, x, x + (float) push[c].highPass.process (distortion));
        }
}
