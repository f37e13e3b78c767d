#pragma once

#include <cstddef>

#include "dsp/CookbookFilters.h"
#include "dsp/SmearFeedback.h"

namespace dsp
{
// Smear's feedback loop waits on every sample, and so do the recursions around it: Glue's
// de-emphasis and head bump before it, Push's envelope after it. None waits on another's
// past, so one loop steps all of them and the CPU overlaps their waits. Each step is the
// operation of the kernel it stands in for, in the same order (Smear's loop that of
// smearFeedbackBlock, the filters that of StereoBiquad, the mixes that of wetMix, the
// envelope that of Push's), so the results are those kernels' run one after another, bit
// for bit, on every instruction set.

// One second-order section's design and its channels' memories (one or two each).
struct BiquadMemories
{
    BiquadCoefficients design;
    double* s1;
    double* s2;
};

// A character's mix per sample: x = gain · (x + wet · (y − x)).
struct MixWeights
{
    const float* wet;
    const float* gain;
};

// Glue's end: its curve's output, divided by the drive, through the de-emphasis and the
// head bump in series, then mixed into the samples.
struct GlueTail
{
    const double* const* curved; // per channel
    BiquadMemories deEmphasis, headBump;
    MixWeights mix;
};

// Push's envelope over Smear's mixed output: attack while the magnitude rises above it,
// release otherwise; its level at every sample into `levels`.
struct EnvelopeFollower
{
    float attackCoeff, releaseCoeff;
    float* level;         // per channel, carried from run to run
    float* const* levels; // per channel
};

// For each sample: Glue's tail mixed in (when `glue` is given), Smear's loop on that and
// its mix, then Push's envelope of the result (when `envelope` is given; at least one of
// the two is: alone, Smear's loop is smearFeedbackBlock's, a little quicker without the
// mix inside it). `samples` in place, one or two channels; n at most 256.
void smearWithNeighboursBlock (float* const* samples, int numChannels, size_t n, const GlueTail* glue,
                               const float* drive, float lowpassCoeff, SmearMemory* memories, MixWeights smearMix,
                               const EnvelopeFollower* envelope) noexcept;
} // namespace dsp
