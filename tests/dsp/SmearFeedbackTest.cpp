#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/SmearFeedback.h"
#include "support/DispatchTargets.h"
#include "support/PlainSoftCurves.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 192000.0;

// Within 1e-6 of the plain loop relative to the sample (-120 dB), or near a zero crossing
// 1e-6 of the material's peak: there the low-pass still carries the louder samples before
// it, and with them their own last-place differences.
constexpr double kRelativeBound = 1e-6;

struct Stereo
{
    std::vector<float> left, right;
    float peak = 0.0f;
};

// A sine on the left and noise on the right, so the lanes differ, at a given level.
Stereo material (size_t length, float level, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    Stereo s { std::vector<float> (length), std::vector<float> (length) };
    for (size_t i = 0; i < length; ++i)
    {
        s.left[i] = level * (float) std::sin (2.0 * kPi * 110.0 * (double) i / kRate);
        s.right[i] = level * unit (random);
    }
    s.peak = level;
    return s;
}

// The drive as the character stage ramps it: from unity up to full amount over each block.
std::vector<float> driveRamp (size_t length, size_t blockLength)
{
    std::vector<float> drive (length);
    for (size_t i = 0; i < length; ++i)
        drive[i] = 1.0f + 1.5f * (float) (i % blockLength + 1) / (float) blockLength;
    return drive;
}

TEST (SmearFeedback, FollowsThePlainLoopOnBothChannelsOnEveryDispatchTarget)
{
    juce::ScopedNoDenormals flush;
    const float coeff = (float) std::exp (-2.0 * kPi * 200.0 / kRate);
    const size_t blocks[] { 1, 5, 64, 333, 2048, 7 };

    for (const float level : { 1e-5f, 0.5f, 4.0f })
    {
        SCOPED_TRACE (level);
        const auto in = material (20000, level, 4);
        const auto drive = driveRamp (in.left.size(), 512);

        test::PlainSmear plainLeft, plainRight;
        std::vector<float> expectedLeft (in.left.size()), expectedRight (in.left.size());
        for (size_t i = 0; i < in.left.size(); ++i)
        {
            expectedLeft[i] = plainLeft.process (in.left[i], drive[i], coeff);
            expectedRight[i] = plainRight.process (in.right[i], drive[i], coeff);
        }

        test::forEachDispatchTarget (
            [&]
            {
            dsp::SmearMemory memories[2];
            auto out = in; // processed in place, as the stage does
            for (size_t start = 0, b = 0; start < out.left.size(); ++b)
            {
                const size_t n = std::min (blocks[b % std::size (blocks)], out.left.size() - start);
                float* channels[] { out.left.data() + start, out.right.data() + start };
                dsp::smearFeedbackBlock (channels, channels, 2, n, drive.data() + start, coeff, memories);
                start += n;
            }

            const double floor = kRelativeBound * in.peak;
            for (size_t i = 0; i < in.left.size(); ++i)
            {
                ASSERT_NEAR (out.left[i], expectedLeft[i], kRelativeBound * std::abs (expectedLeft[i]) + floor) << i;
                ASSERT_NEAR (out.right[i], expectedRight[i], kRelativeBound * std::abs (expectedRight[i]) + floor) << i;
            }
            EXPECT_NEAR (memories[1].lowpass, plainRight.lowpass,
                         kRelativeBound * std::abs (plainRight.lowpass) + floor);
            EXPECT_EQ (memories[1].feedback, out.right.back());

            // The host's block size never shows: one call over everything gives the same bits.
            dsp::SmearMemory wholeMemories[2];
            auto whole = in;
            float* channels[] { whole.left.data(), whole.right.data() };
            dsp::smearFeedbackBlock (channels, channels, 2, whole.left.size(), drive.data(), coeff, wholeMemories);
            EXPECT_EQ (std::memcmp (whole.left.data(), out.left.data(), whole.left.size() * sizeof (float)), 0);
            EXPECT_EQ (std::memcmp (whole.right.data(), out.right.data(), whole.right.size() * sizeof (float)), 0);
        });
    }
}

TEST (SmearFeedback, AMonoBufferGivesTheLeftChannelOfAStereoOne)
{
    const auto in = material (3000, 0.8f, 5);
    const auto drive = driveRamp (in.left.size(), 300);
    const float coeff = 0.99f;
    test::forEachDispatchTarget (
        [&]
        {
        std::vector<float> stereoLeft (in.left.size()), stereoRight (in.left.size()), mono (in.left.size());
        dsp::SmearMemory pair[2], single[1];
        const float* stereoIn[] { in.left.data(), in.right.data() };
        float* stereoOut[] { stereoLeft.data(), stereoRight.data() };
        const float* monoIn[] { in.left.data() };
        float* monoOut[] { mono.data() };
        dsp::smearFeedbackBlock (stereoIn, stereoOut, 2, in.left.size(), drive.data(), coeff, pair);
        dsp::smearFeedbackBlock (monoIn, monoOut, 1, in.left.size(), drive.data(), coeff, single);
        EXPECT_EQ (std::memcmp (mono.data(), stereoLeft.data(), mono.size() * sizeof (float)), 0);
    });
}
} // namespace
