/*
 * Works through the buffer in chunks: the magnitudes of a chunk are measured first, the detectors
 * turn them into gains, and the gains are applied to the audio in place. The stage frame decides
 * whether they act in full or are faded in sample by sample.
 */
#pragma once

#include "processor/stages/StereoDetect.h"

// The compressors' block body (not listening) as it runs without carrying anything along:
// each chunk's detector magnitudes in a loop of their own, then the detectors over them.
// The stages' body must give the same bits.
namespace test
{
template <typename Detectors>
void plainStereoCompressorInBlocks (juce::AudioBuffer<float>& buffer, dsp::StageFrame& frame,
                                    const stages::DetectorSource& source, stages::SidechainFilters& filters,
                                    const stages::CompressorCall& call, Detectors& detectors)
{
    using namespace stages;
    constexpr int kChunk = kDetectorChunk;
    const int numSamples = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    const StereoMode mode = call.mode;
    const bool stereo = source.second != nullptr;
    dsp::NothingAlongside nothing;

    float magnitudes[2][kChunk];
    float gains[2][kChunk];
    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int n = std::min (kChunk, numSamples - start);
        detectors.beginChunk (n);
        detectorMagnitudes (source, start, n, call.inputGain, mode, right != nullptr, filters, magnitudes[0],
                            magnitudes[1]);

        // Unity is the gain of a detector that does not run, so applyGains never reads an unset
        // array.
        std::fill_n (gains[1], n, 1.0f);
        if (mode != StereoMode::sideOnly)
            detectors.gainsFor (0, magnitudes[0], gains[0], n, nothing);
        else
            std::fill_n (gains[0], n, 1.0f);
        // The second detector needs a second source channel and a mode that uses it; otherwise its
        // gains stay at 1.
        if (mode != StereoMode::linked && mode != StereoMode::midOnly && stereo)
            detectors.gainsFor (1, magnitudes[1], gains[1], n, nothing);

        // Asked once per chunk, so a fade that ends inside a chunk still finishes that chunk on
        // the slower path.
        if (frame.isSettledIn())
            for (int k = 0; k < n; ++k)
                applyGains (mode, left, right, start + k, gains[0][k], gains[1][k], call.wetGain, 1.0f);
        else
            for (int k = 0; k < n; ++k)
            {
                // The lift steps before its fraction is read, and both ramps move once per sample.
                // Their product is the mix: 0.5 and 0.8 give 0.4.
                frame.lift.step();
                const float m = frame.lift.fraction() * frame.enableRamp.getNextValue();
                applyGains (mode, left, right, start + k, gains[0][k], gains[1][k], call.wetGain, m);
            }
    }
}
} // namespace test
