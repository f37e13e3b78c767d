#pragma once

#include <array>
#include <cstddef>

#include "dsp/Biquad.h"
#include "dsp/CookbookFilters.h"

namespace dsp
{
// One second-order section in transposed direct form II, in double, for up to two channels
// that share a design. The channels' memories sit side by side, so a loop that steps both
// at each sample runs them in one vector: the same operations per channel as a
// DoubleBiquad, so the same results bit for bit.
struct StereoBiquad
{
    BiquadCoefficients design;
    std::array<double, 2> s1 { 0.0, 0.0 }, s2 { 0.0, 0.0 };

    void setCoefficients (const BiquadCoefficients& c) noexcept { design = c; }

    // The cookbook high-pass of dsp::Biquad.
    void setHighPass (float frequency, double rate, double q) noexcept
    {
        Biquad highPass;
        highPass.setHighPass (frequency, rate, q);
        design = { highPass.b0, highPass.b1, highPass.b2, highPass.a1, highPass.a2 };
    }

    // One sample of each of the first NumChannels channels.
    template <size_t NumChannels>
    void process (const double* x, double* y) noexcept
    {
        const auto [b0, b1, b2, a1, a2] = design;
        for (size_t c = 0; c < NumChannels; ++c)
        {
            y[c] = b0 * x[c] + s1[c];
            s1[c] = b1 * x[c] - a1 * y[c] + s2[c];
            s2[c] = b2 * x[c] - a2 * y[c];
        }
    }

    void clearMemories() noexcept { s1 = s2 = { 0.0, 0.0 }; }
    void clearMemories (size_t channel) noexcept { s1[channel] = s2[channel] = 0.0; }
};
} // namespace dsp
