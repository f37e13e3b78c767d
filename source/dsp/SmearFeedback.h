#pragma once

#include <cstddef>

namespace dsp
{
// Smear's feedback loop over a block: the character curve fed back on itself through a
// one-pole low-pass. Every sample waits on the one before, so the samples cannot share
// vector lanes; the two channels can, and go through one vector tanh together, within
// 1e-6 relative of the per-sample loop with the C library's tanh.
struct SmearMemory
{
    static constexpr float kFeedback = 0.29f;

    float feedback = 0.0f; // the last output
    float lowpass = 0.0f;
};

// For each sample i and channel c (one or two): lowpass = (1 − c) · feedback + c · lowpass;
// out[c][i] = f(drive[i] · (in[c][i] + 0.29 · lowpass)) / drive[i] with f the character
// curve (2/3) tanh(1.5 u); feedback = out[c][i]. `out` may be `in`.
void smearFeedbackBlock (const float* const* in, float* const* out, int numChannels, size_t n, const float* drive,
                         float lowpassCoeff, SmearMemory* memories) noexcept;
} // namespace dsp
