#pragma once

#include <cstdint>
#include <cstring>

namespace dsp
{
// a where takeA holds, else b, chosen by a mask on their bits. Compilers turn a plain
// conditional between two floats into a branch, which costs dearly where the condition
// follows the signal (noise crosses a threshold every few samples); this stays a select.
// Exactly a or b, bit for bit, whatever they hold.
inline float selectWithoutBranch (bool takeA, float a, float b) noexcept
{
    std::uint32_t bitsA, bitsB;
    std::memcpy (&bitsA, &a, sizeof (float));
    std::memcpy (&bitsB, &b, sizeof (float));
    const std::uint32_t mask = 0u - (std::uint32_t) takeA;
    const std::uint32_t chosen = (bitsA & mask) | (bitsB & ~mask);
    float out;
    std::memcpy (&out, &chosen, sizeof (float));
    return out;
}

// a where x < y, else b, for a and b that are both worked out already: the compiler may
// not move either into a branch of its own, so the choice stays a compare and a blend
// beside their arithmetic (where floats live in SSE registers, a compare-and-mask
// select costs about as little as an add).
inline float selectWhereLess (float x, float y, float a, float b) noexcept
{
#if defined(__GNUC__) && defined(__SSE_MATH__)
    asm ("" : "+x"(a), "+x"(b));
#endif
    return x < y ? a : b;
}
} // namespace dsp
