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
} // namespace dsp
