#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "dsp/OptoCell.h"
#include "processor/stages/FetStage.h"
#include "processor/stages/StereoDetect.h"
#include "support/PlainStereoBlocks.h"

namespace
{
struct Noise
{
    std::vector<float> left, right;

    explicit Noise (size_t n, unsigned seed = 3) : left (n), right (n)
    {
        std::mt19937 random (seed);
        std::normal_distribution<float> noise (0.0f, 0.5f);
        for (size_t i = 0; i < n; ++i)
        {
            left[i] = noise (random);
            right[i] = 0.3f * left[i] + noise (random); // correlated, so mid and side differ
        }
    }
};

constexpr stages::StereoMode kModes[] { stages::StereoMode::linked, stages::StereoMode::midSide,
                                        stages::StereoMode::midOnly, stages::StereoMode::sideOnly };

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
// Magnitudes handed out a few at a time inside another loop, the rest by finish(): the
// bits of detectorMagnitudes over the same chunk, and the filters left where it leaves
// them, in every mode, stereo and mono.
TEST (StereoDetect, MagnitudeStepsAreTheChunkedMagnitudes)
{
    const Noise material (300);
    for (const bool mono : { false, true })
        for (const auto mode : kModes)
        {
            SCOPED_TRACE (testing::Message() << "mode " << (int) mode << (mono ? " mono" : " stereo"));
            const stages::DetectorSource source { material.left.data(), mono ? nullptr : material.right.data() };
            stages::SidechainFilters whole, stepped;
            stages::designSidechain (whole, 120.0f, 96000.0);
            stages::designSidechain (stepped, 120.0f, 96000.0);

            std::vector<float> expected0 (256), expected1 (256), got0 (256), got1 (256);
            for (const int start : { 0, 44 }) // two chunks in a row: the filters carry over
            {
                stages::detectorMagnitudes (source, start, 256, 2.0f, mode, ! mono, whole, expected0.data(),
                                            expected1.data());
                stages::MagnitudeSteps steps (source, start, 256, 2.0f, mode, ! mono, stepped, got0.data(),
                                              got1.data());
                for (int i = 0; i < 100; ++i)
                    steps();
                steps.finish();
                ASSERT_EQ (std::memcmp (got0.data(), expected0.data(), 256 * sizeof (float)), 0);
                ASSERT_EQ (std::memcmp (got1.data(), expected1.data(), 256 * sizeof (float)), 0);
                for (size_t c = 0; c < 2; ++c)
                {
                    EXPECT_EQ (stepped[c].s1, whole[c].s1);
                    EXPECT_EQ (stepped[c].s2, whole[c].s2);
                }
            }
        }
}

// Detectors as the FET and the opto stage plug them in, over the real block laws.
struct FetLikeDetectors
{
    std::array<float, 2> gainDb { 0.0f, 0.0f };
    void beginChunk (int) {}
    template <typename Alongside>
    void gainsFor (int d, const float* m, float* g, int n, Alongside& alongside)
    {
        fet::detectorBlock (gainDb[(size_t) d], m, g, n, 0.75f, 0.9f, 0.9999f, alongside);
    }
};

struct OptoLikeDetectors
{
    std::array<dsp::OptoCell, 2> cells;
    float makeup[stages::kDetectorChunk];
    float scratch[stages::kDetectorChunk];
    OptoLikeDetectors()
    {
        for (auto& c : cells)
            c.setRate (96000.0);
        std::fill (std::begin (makeup), std::end (makeup), 2.0f);
    }
    void beginChunk (int) {}
    template <typename Alongside>
    void gainsFor (int d, const float* m, float* g, int n, Alongside& alongside)
    {
        cells[(size_t) d].processBlock (m, makeup, -20.0f, g, scratch, n, alongside);
    }
};

// The stages' block body, which works the next chunk's magnitudes out inside the detectors'
// loops, against the plain body that does one after the other: the same output bits for
// both detector kinds, in every mode, over calls that end inside a chunk, on one and two
// channels, while the bypass fade runs and once it has settled.
template <typename Detectors>
void expectTheBodyKeepsThePlainBits()
{
    const Noise material (3000, 11);
    const int callSizes[] { 2048, 700, 1, 257, 1024, 33 };
    for (const int channels : { 2, 1 })
        for (const auto mode : kModes)
        {
            SCOPED_TRACE (testing::Message() << "mode " << (int) mode << ", channels " << channels);
            juce::AudioBuffer<float> fast (channels, (int) material.left.size()), plain;
            fast.copyFrom (0, 0, material.left.data(), fast.getNumSamples());
            if (channels > 1)
                fast.copyFrom (1, 0, material.right.data(), fast.getNumSamples());
            plain.makeCopyOf (fast);

            Detectors fastDetectors, plainDetectors;
            stages::SidechainFilters fastFilters, plainFilters;
            stages::designSidechain (fastFilters, 150.0f, 96000.0);
            stages::designSidechain (plainFilters, 150.0f, 96000.0);
            dsp::StageFrame fastFrame, plainFrame;
            for (auto* f : { &fastFrame, &plainFrame })
            {
                f->setRate (96000.0);
                f->startAt (true);
                f->setBypassTarget (false); // fading in over the first calls
            }
            const stages::CompressorCall call { stages::stereoModeFor ((float) mode, channels), false, 1.5f, 0.8f };

            for (int start = 0, k = 0; start < fast.getNumSamples(); ++k)
            {
                const int n = std::min (fast.getNumSamples() - start, callSizes[k % (int) std::size (callSizes)]);
                juce::AudioBuffer<float> f (fast.getArrayOfWritePointers(), channels, start, n);
                juce::AudioBuffer<float> p (plain.getArrayOfWritePointers(), channels, start, n);
                stages::runStereoCompressorInBlocks (f, fastFrame, stages::detectorSource (f, false, {}), fastFilters,
                                                     call, fastDetectors);
                test::plainStereoCompressorInBlocks (p, plainFrame, stages::detectorSource (p, false, {}),
                                                     plainFilters, call, plainDetectors);
                start += n;
            }
            for (int c = 0; c < channels; ++c)
                EXPECT_EQ (std::memcmp (fast.getReadPointer (c), plain.getReadPointer (c),
                                        sizeof (float) * (size_t) fast.getNumSamples()),
                           0);
            EXPECT_EQ (fastFilters[0].s1, plainFilters[0].s1);
        }
}

TEST (StereoDetect, TheBlockBodyKeepsThePlainBodysBitsWithBothDetectorKinds)
{
    juce::ScopedNoDenormals flush; // as on the audio thread
    expectTheBodyKeepsThePlainBits<FetLikeDetectors>();
    expectTheBodyKeepsThePlainBits<OptoLikeDetectors>();
}
} // namespace
