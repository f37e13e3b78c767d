/*
 * Runs the same noise through a dsp::StereoBiquad and through one dsp::DoubleBiquad per channel,
 * all on one high-shelf design, and requires identical output bits. The loop covers both the
 * two-channel and the one-channel form of process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "dsp/CookbookFilters.h"
#include "dsp/StereoBiquad.h"

namespace
{
// Two channels in one vector, or one on its own, and a channel cleared in between: the
// bits of one double section per channel.
TEST (StereoBiquad, EachChannelKeepsTheBitsOfItsOwnSection)
{
    const auto design = dsp::highShelf (4000.0, 192000.0, 2.0, 0.707);
    std::mt19937 random (5);
    std::normal_distribution<double> noise (0.0, 0.5);

    for (const size_t channels : { size_t (2), size_t (1) })
    {
        SCOPED_TRACE (channels);
        dsp::StereoBiquad pair;
        pair.setCoefficients (design);
        dsp::DoubleBiquad single[2];
        for (auto& s : single)
            s.setCoefficients (design);

        std::vector<double> got, want;
        for (int i = 0; i < 2000; ++i)
        {
            if (i == 1200)
            {
                // Only channel 0 is cleared, on both sides, so a clear that also reached channel 1
                // would show up in the samples that follow.
                pair.clearMemories (0);
                single[0].clearMemories();
            }
            const double x[2] { noise (random), noise (random) };
            double y[2];
            if (channels == 2)
                pair.process<2> (x, y);
            else
                pair.process<1> (x, y);
            // y starts uninitialised, so with one channel only y[0] is compared.
            for (size_t c = 0; c < channels; ++c)
            {
                got.push_back (y[c]);
                want.push_back (single[c].process (x[c]));
            }
        }
        EXPECT_EQ (std::memcmp (got.data(), want.data(), got.size() * sizeof (double)), 0);
    }
}
} // namespace
