#pragma once

#include <cstddef>
#include <vector>

namespace test
{
// Clicks and zipper noise on a steady tone, as an engineer measures them: the energy
// exactly between the tone's harmonics, in one Blackman-Harris frame of frameLength
// samples from `from`, relative to the tone's own energy (dBc). A gain that steps
// spreads the tone there; a nonlinearity only adds harmonics.
double betweenHarmonicsDbc (const std::vector<float>& s, size_t from, size_t frameLength, double fundamental,
                            double rate);

// The worst frame of 10 ms over [from, to), frames hopping by a quarter frame.
double worstBetweenHarmonicsDbc (const std::vector<float>& s, size_t from, size_t to, double fundamental,
                                 double rate);

// Energy in the band [low, high] Hz relative to the energy around the tone (within
// 10 Hz of it), in one Blackman-Harris frame of frameLength samples from `from`, read
// at the frame's own bin spacing (dBc).
double bandDbc (const std::vector<float>& s, size_t from, size_t frameLength, double low, double high,
                double tone, double rate);
} // namespace test
