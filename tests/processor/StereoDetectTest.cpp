#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "processor/stages/StereoDetect.h"

namespace
{
// The compressors' detector magnitudes over a chunk, both sidechain filters stepped side
// by side, against detectorInputs one sample at a time: the same bits in every stereo
// mode, and the filters left where the per-sample loop leaves them.
TEST (StereoDetect, ChunkedMagnitudesAreThePerSampleOnesInEveryMode)
{
    std::mt19937 random (3);
    std::normal_distribution<float> noise (0.0f, 0.5f);
    std::vector<float> left (700), right (700);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = noise (random);
        right[i] = 0.3f * left[i] + noise (random); // correlated, so mid and side differ
    }
    const stages::DetectorSource source { left.data(), right.data() };
    const int n = (int) left.size();

    for (const auto mode : { stages::StereoMode::linked, stages::StereoMode::midSide, stages::StereoMode::midOnly,
                             stages::StereoMode::sideOnly })
    {
        SCOPED_TRACE ((int) mode);
        stages::SidechainFilters perSample, chunked;
        stages::designSidechain (perSample, 90.0f, 192000.0);
        stages::designSidechain (chunked, 90.0f, 192000.0);

        std::vector<float> expected0 (left.size()), expected1 (left.size());
        for (int i = 0; i < n; ++i)
        {
            const auto [e0, e1] = stages::detectorInputs (source, i, 1.5f, mode, perSample);
            expected0[(size_t) i] =
                mode == stages::StereoMode::linked ? stages::linkedMagnitude (e0, e1, true) : std::abs (e0);
            expected1[(size_t) i] = std::abs (e1);
        }

        std::vector<float> got0 (left.size()), got1 (left.size());
        for (int start = 0; start < n; start += 256) // chunks as the block body hands them
        {
            const int count = std::min (256, n - start);
            stages::detectorMagnitudes (source, start, count, 1.5f, mode, true, chunked, got0.data() + start,
                                        got1.data() + start);
        }

        EXPECT_EQ (std::memcmp (got0.data(), expected0.data(), got0.size() * sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (got1.data(), expected1.data(), got1.size() * sizeof (float)), 0);
        for (size_t c = 0; c < 2; ++c)
        {
            EXPECT_EQ (chunked[c].s1, perSample[c].s1);
            EXPECT_EQ (chunked[c].s2, perSample[c].s2);
        }
    }
}
} // namespace
