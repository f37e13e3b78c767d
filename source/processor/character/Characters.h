#pragma once

#include <array>
#include <cmath>

#include "dsp/AntiAliasedCurves.h"
#include "dsp/AntiAliasedSaturator.h"
#include "dsp/CharacterBlocks.h"
#include "dsp/SmearFeedback.h"
#include "dsp/SmearWithNeighbours.h"
#include "dsp/StereoBiquad.h"

// The three ZAP! characters over a run of samples at a time, for one or two channels: the
// recursive filters and envelopes go sample by sample with both channels side by side in
// one vector; the curves, the divisions and the mixes over the whole run in vector lanes.

// One character's share of each sample of a run: its drive into the curve, and the
// blend's weights, so that the mix is gain · (x + wet · (y − x)) (dsp::wetMix).
struct CharacterRun
{
    static constexpr int kMaxLength = 256;

    const float* drive;
    const float* wet;  // the amount times the on/off blend
    const float* gain; // the make-up, faded with the blend
    int length;
};

// Glue: pre-emphasis, the soft curve, the matching de-emphasis and a 50 Hz head bump.
// The shelves cancel each other, so only the curve's colour and the bump remain.
struct Glue
{
    using Curved = double[CharacterRun::kMaxLength];

    dsp::StereoBiquad preEmphasis, deEmphasis, headBump;
    std::array<dsp::AntiAliasedSaturator, 2> saturators;

    // The first half: the pre-emphasis, the curve and its division by the drive. The
    // pre-emphasis of the run may have been taken ahead (preEmphasize).
    template <size_t NumChannels>
    void shape (const float* const* samples, const CharacterRun& run, Curved* curved,
                const Curved* preEmphasized = nullptr) noexcept
    {
        double args[NumChannels][CharacterRun::kMaxLength];
        if (preEmphasized != nullptr)
            for (size_t c = 0; c < NumChannels; ++c)
                for (int i = 0; i < run.length; ++i)
                    args[c][i] = preEmphasized[c][i] * (double) run.drive[i];
        else
            for (int i = 0; i < run.length; ++i)
            {
                double x[NumChannels], y[NumChannels];
                for (size_t c = 0; c < NumChannels; ++c)
                    x[c] = (double) samples[c][i];
                preEmphasis.process<NumChannels> (x, y);
                for (size_t c = 0; c < NumChannels; ++c)
                    args[c][i] = y[c] * (double) run.drive[i];
            }
        // Only the filter's recursion goes sample by sample; the curve and the divisions
        // run over the whole run in vector lanes.
        for (size_t c = 0; c < NumChannels; ++c)
        {
            dsp::antiAliasedCurveBlock (dsp::SoftCurve::character, args[c], curved[c], (size_t) run.length,
                                        saturators[c].prevArg, saturators[c].prevAntiderivative);
            dsp::divideByDrive (curved[c], run.drive, curved[c], (size_t) run.length);
        }
    }

    // The pre-emphasis of sample i alone, into preEmphasized[c][i]: for a loop that takes
    // the next run's ahead, along with a recursion of its own, through a copy of the
    // filter, whose memories a loop keeps in registers.
    template <size_t NumChannels>
    static void preEmphasize (dsp::StereoBiquad& filter, const float* const* samples, int i,
                              Curved* preEmphasized) noexcept
    {
        double x[NumChannels], y[NumChannels];
        for (size_t c = 0; c < NumChannels; ++c)
            x[c] = (double) samples[c][i];
        filter.process<NumChannels> (x, y);
        for (size_t c = 0; c < NumChannels; ++c)
            preEmphasized[c][i] = y[c];
    }

    // The second half on its own: the de-emphasis, the head bump and the mix.
    template <size_t NumChannels>
    void finish (float* const* samples, const CharacterRun& run, const Curved* curved) noexcept
    {
        float filtered[NumChannels][CharacterRun::kMaxLength];
        for (int i = 0; i < run.length; ++i)
        {
            double x[NumChannels], y[NumChannels];
            for (size_t c = 0; c < NumChannels; ++c)
                x[c] = curved[c][i];
            deEmphasis.process<NumChannels> (x, y);
            headBump.process<NumChannels> (y, x);
            for (size_t c = 0; c < NumChannels; ++c)
                filtered[c][i] = (float) x[c];
        }
        for (size_t c = 0; c < NumChannels; ++c)
            dsp::wetMix (samples[c], filtered[c], run.wet, run.gain, (size_t) run.length);
    }

    // The second half for a loop that runs it alongside Smear's.
    dsp::GlueTail tailOf (const double* const* curved, const CharacterRun& run) noexcept
    {
        return { curved, memoriesOf (deEmphasis), memoriesOf (headBump), { run.wet, run.gain } };
    }

    void clearMemories (size_t channel) noexcept
    {
        preEmphasis.clearMemories (channel);
        deEmphasis.clearMemories (channel);
        headBump.clearMemories (channel);
        saturators[channel].clearMemories();
    }

private:
    static dsp::BiquadMemories memoriesOf (dsp::StereoBiquad& filter) noexcept
    {
        return { filter.design, reinterpret_cast<double*> (&filter.s1), reinterpret_cast<double*> (&filter.s2) };
    }
};

// Smear: the curve fed back on itself through a low-pass, thickening the low end. Its
// loop waits on every sample, so both channels (two at most) run side by side in one
// vector. With Glue or Push in too, Glue's end before it and Push's envelope after it step
// along in the same loop instead (dsp::smearWithNeighboursBlock).
inline void smearChannels (float* const* samples, int numChannels, const CharacterRun& run, float lowpassCoeff,
                           dsp::SmearMemory* memories) noexcept
{
    float smeared[2][CharacterRun::kMaxLength];
    float* outs[2] { smeared[0], smeared[1] };
    dsp::smearFeedbackBlock (samples, outs, numChannels, (size_t) run.length, run.drive, lowpassCoeff, memories);
    for (int c = 0; c < numChannels; ++c)
        dsp::wetMix (samples[c], smeared[c], run.wet, run.gain, (size_t) run.length);
}

// Push: the level moves the curve's operating point, so loud passages distort
// asymmetrically. Only the distortion is added back, with the bias's own offset
// subtracted and a high-pass against what the moving bias leaves behind.
struct Push
{
    std::array<float, 2> envelope { 0.0f, 0.0f };
    dsp::StereoBiquad highPass;
    std::array<dsp::AntiAliasedSaturator, 2> saturators;

    using Levels = float[CharacterRun::kMaxLength];

    // A run of the first NumChannels channels (one or two), in place; `then (i)` on each
    // sample once Push has mixed it in.
    template <size_t NumChannels, class Then>
    void process (float* const* samples, const CharacterRun& run, float attackCoeff, float releaseCoeff,
                  Then&& then) noexcept
    {
        Levels levels[NumChannels];
        followEnvelope<NumChannels> (samples, levels, run.length, attackCoeff, releaseCoeff);
        distort<NumChannels> (samples, run, levels, then);
    }

    // What follows the envelope, from its levels. The envelope and the high-pass go sample
    // by sample, the mix (dsp::wetMix's formula on x + the distortion) and `then` along with the high-pass,
    // whose wait hides theirs; what lies between them runs over the whole run in vector lanes.
    template <size_t NumChannels, class Then>
    void distort (float* const* samples, const CharacterRun& run, const Levels* levels, Then&& then) noexcept
    {
        double args[NumChannels][CharacterRun::kMaxLength], offsets[NumChannels][CharacterRun::kMaxLength],
            curved[NumChannels][CharacterRun::kMaxLength];
        for (size_t c = 0; c < NumChannels; ++c)
        {
            dsp::pushArguments (samples[c], levels[c], run.drive, args[c], offsets[c], (size_t) run.length);
            dsp::antiAliasedCurveBlock (dsp::SoftCurve::character, args[c], curved[c], (size_t) run.length,
                                        saturators[c].prevArg, saturators[c].prevAntiderivative);
            dsp::softCurveBlock (dsp::SoftCurve::character, offsets[c], offsets[c], (size_t) run.length);
            dsp::pushDistortion (curved[c], offsets[c], run.drive, samples[c], curved[c], (size_t) run.length);
        }

        auto filter = highPass; // its memories in registers: the loop stores to the samples
        for (int i = 0; i < run.length; ++i)
        {
            double distortion[NumChannels], y[NumChannels];
            for (size_t c = 0; c < NumChannels; ++c)
                distortion[c] = curved[c][i];
            filter.process<NumChannels> (distortion, y);
            for (size_t c = 0; c < NumChannels; ++c)
            {
                const float x = samples[c][i];
                samples[c][i] = run.gain[i] * (x + run.wet[i] * ((x + (float) y[c]) - x));
            }
            then (i);
        }
        highPass = filter;
    }

    // The envelope's recursion, its level at every sample into `levels`. Two channels
    // step side by side in one vector, their attack or release picked by a mask: the
    // same operations per channel as one at a time, without a branch that noise would
    // make unpredictable.
    template <size_t NumChannels>
    void followEnvelope (const float* const* samples, Levels* levels, int length, float attackCoeff,
                         float releaseCoeff) noexcept
    {
        if constexpr (NumChannels == 2)
        {
            using Lanes = float __attribute__ ((vector_size (4 * sizeof (float)))); // two in use
            const Lanes attack { attackCoeff, attackCoeff, attackCoeff, attackCoeff };
            const Lanes release { releaseCoeff, releaseCoeff, releaseCoeff, releaseCoeff };
            Lanes level { envelope[0], envelope[1], 0.0f, 0.0f };
            for (int i = 0; i < length; ++i)
            {
                const Lanes magnitude { std::abs (samples[0][i]), std::abs (samples[1][i]), 0.0f, 0.0f };
                const Lanes coeff = magnitude > level ? attack : release;
                level = (level - magnitude) * coeff + magnitude;
                levels[0][i] = level[0];
                levels[1][i] = level[1];
            }
            envelope = { level[0], level[1] };
        }
        else
        {
            float level = envelope[0];
            for (int i = 0; i < length; ++i)
            {
                const float magnitude = std::abs (samples[0][i]);
                const float coeff = magnitude > level ? attackCoeff : releaseCoeff;
                level = (level - magnitude) * coeff + magnitude;
                levels[0][i] = level;
            }
            envelope[0] = level;
        }
    }

    // The envelope for a loop that runs it alongside Smear's.
    dsp::EnvelopeFollower envelopeInto (float* const* levels, float attackCoeff, float releaseCoeff) noexcept
    {
        return { attackCoeff, releaseCoeff, envelope.data(), levels };
    }

    void clearMemories (size_t channel) noexcept
    {
        envelope[channel] = 0.0f;
        highPass.clearMemories (channel);
        saturators[channel].clearMemories();
    }
};
