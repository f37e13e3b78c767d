#pragma once

#include <array>
#include <cstddef>

#include "dsp/Biquad.h"
#include "dsp/CookbookFilters.h"

namespace dsp
{
// One second-order section in transposed direct form II, in double, for up to two channels
// that share a design. The channels' memories sit side by side in one two-lane vector, so a
// loop that steps both at each sample runs them in one register each: the same operations
// per channel as a DoubleBiquad, so the same results bit for bit. (Left to itself the
// compiler may split the pair into scalars, which doubles the registers a loop needs and
// pushes the memories out to the stack, into the recursion's wait.)
struct StereoBiquad
{
    using Pair = double __attribute__ ((vector_size (2 * sizeof (double))));

    BiquadCoefficients design;
    Pair s1 { 0.0, 0.0 }, s2 { 0.0, 0.0 };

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
        static_assert (NumChannels == 1 || NumChannels == 2);
        const auto [b0, b1, b2, a1, a2] = design;
        if constexpr (NumChannels == 2)
        {
            const Pair in { x[0], x[1] };
            const Pair out = b0 * in + s1;
            s1 = b1 * in - a1 * out + s2;
            s2 = b2 * in - a2 * out;
            y[0] = out[0];
            y[1] = out[1];
        }
        else
        {
            y[0] = b0 * x[0] + s1[0];
            s1[0] = b1 * x[0] - a1 * y[0] + s2[0];
            s2[0] = b2 * x[0] - a2 * y[0];
        }
    }

    void clearMemories() noexcept { s1 = s2 = Pair { 0.0, 0.0 }; }
    void clearMemories (size_t channel) noexcept { s1[channel] = s2[channel] = 0.0; }
};
} // namespace dsp
