#pragma once

#include <cstddef>

namespace dsp
{
// The character stage's arithmetic between its recursions, over a run of samples in
// vector lanes: the divisions by the drive, Push's arguments and distortion, and the
// wet/dry mixes. Each is the per-sample formula written out, operation for operation
// (no fused multiply-adds, conversions rounding as a cast does), so the results are the
// per-sample loop's bit for bit on every instruction set.

// out[i] = num[i] / (double) drive[i]; `out` may be `num`.
void divideByDrive (const double* num, const float* drive, double* out, size_t n) noexcept;

// Push's operating point from its envelope: with bias = 0.5 · (double) level[i] and
// d = (double) drive[i], args[i] = ((double) x[i] + bias) · d and offsets[i] = bias · d.
void pushArguments (const float* x, const float* level, const float* drive, double* args, double* offsets,
                    size_t n) noexcept;

// Push's added distortion: out[i] = (curved[i] − offsets[i]) / (double) drive[i] − (double) dry[i].
// `out` may be `curved` or `offsets`.
void pushDistortion (const double* curved, const double* offsets, const float* drive, const float* dry, double* out,
                     size_t n) noexcept;

// A character's mix in place: x[i] = gain[i] · (x[i] + wet[i] · (y[i] − x[i])).
void wetMix (float* x, const float* y, const float* wet, const float* gain, size_t n) noexcept;

// The on/off blend in place: x[i] = blend[i] · y[i] + (1 − blend[i]) · x[i].
void blendMix (float* x, const float* y, const float* blend, size_t n) noexcept;
} // namespace dsp
