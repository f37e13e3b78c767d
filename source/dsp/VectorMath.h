#pragma once

#include <cstddef>

namespace dsp
{
// Element-wise transcendental functions over arrays, for the feed-forward parts of the
// stages' inner loops. Each runs several values at once in vector lanes (the widest
// instruction set the CPU has, picked at run time) and stays within 1e-6 relative of the
// C library's result over the ranges the stages feed it; every element goes through the
// same vector code whatever its position, so a value's result does not depend on the
// length of the array or where it sits in it. `out` may be `in`.
//
// Outside and at the edges of their domains they answer as the C library does (NaN in,
// NaN out; log(0) = −inf; log1p(−1) = −inf; a log of a negative value is NaN), so a value
// gone bad stays visible to the stages' checks. With denormals flushed, a subnormal input
// reads as zero.

void vectorExp (const float* in, float* out, size_t n) noexcept;
void vectorExp (const double* in, double* out, size_t n) noexcept;

void vectorExpm1 (const float* in, float* out, size_t n) noexcept;
void vectorExpm1 (const double* in, double* out, size_t n) noexcept;

void vectorLog (const float* in, float* out, size_t n) noexcept;
void vectorLog (const double* in, double* out, size_t n) noexcept;

void vectorLog1p (const float* in, float* out, size_t n) noexcept;
void vectorLog1p (const double* in, double* out, size_t n) noexcept;

void vectorTanh (const float* in, float* out, size_t n) noexcept;
void vectorTanh (const double* in, double* out, size_t n) noexcept;

// The detectors' level conversions over a block, the same laws as dsp::gainToDb and
// dsp::dbToGain: 8.685889 ln(max(gain, floor)) and exp(dB 0.115129255).
void vectorGainToDb (const float* gain, float* db, size_t n, float floor) noexcept;
void vectorDbToGain (const float* db, float* gain, size_t n) noexcept;
} // namespace dsp
