#pragma once

#include <cstddef>

namespace dsp
{
// A linear-phase half-band FIR folded around its centre: every other tap is zero, the
// rest come in equal pairs. `taps` holds the left half's non-zero taps, oldest first;
// output i of a line x (in time order) is
//
//     sum = 0; for q = 0, 1, ..., numTaps - 1: sum += (x[i + q] + x[i + span - q]) * taps[q]
//
// with span = 2 * numTaps - 1, exactly the additions, in exactly the order, of the
// framework's half-band stage. The kernels compute several outputs side by side in vector
// lanes, and each lane repeats that scalar sequence (separate multiplies and adds, never
// fused), so the result is the same bit for bit on every CPU.
struct FoldedHalfBand
{
    const float* taps = nullptr;
    size_t numTaps = 0;
    float centre = 0.0f;

    size_t span() const noexcept { return 2 * numTaps - 1; }
};

// Interpolation: for i < n, out[2i] = folded sum over line[i ... i + span] and
// out[2i + 1] = line[i + numTaps] * centre. `line` holds span + n samples.
void halfBandInterpolate (const float* line, float* out, size_t n, const FoldedHalfBand& filter) noexcept;

// Decimation: for i < n, out[i] = folded sum over evenLine[i ... i + span] plus
// oddLine[i] * centre, added last. `evenLine` holds span + n samples, `oddLine` n.
void halfBandDecimate (const float* evenLine, const float* oddLine, float* out, size_t n,
                       const FoldedHalfBand& filter) noexcept;

// Splits n interleaved pairs into their even and odd samples.
void splitPhases (const float* interleaved, float* even, float* odd, size_t n) noexcept;
} // namespace dsp
