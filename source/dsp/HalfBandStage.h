#pragma once

#include "dsp/HalfBandKernels.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace dsp
{
// One 2x step of the oversampler: a half-band equiripple FIR up and another one down,
// designed by the framework's own half-band method, so the filters, the latency and the
// output are those of the framework's equiripple stage. Its history sits in front of each
// block in a line (the block is appended, the line's tail kept for the next block), so
// nothing is shifted per sample; the odd phase of the way down is a delayed copy.
class HalfBandStage
{
public:
    HalfBandStage (size_t numChannels, float transitionUp, float stopbandUpDb, float transitionDown,
                   float stopbandDownDb);

    // In samples at the stage's upper rate.
    float getLatencyInSamples() const noexcept { return latency; }

    // Allocates for blocks of up to maxInputSamples at the lower rate, and resets.
    void initProcessing (size_t maxInputSamples);
    void reset() noexcept;

    // Upsamples `input` (lower rate) into this stage's buffer.
    void processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;
    // Downsamples this stage's buffer into `output` (lower rate, its length in samples).
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    // The first numSamples upper-rate samples of this stage's buffer.
    juce::dsp::AudioBlock<float> getProcessedSamples (size_t numChannels, size_t numSamples) noexcept;

private:
    struct Filter
    {
        std::vector<float> taps; // the non-zero ones left of the centre, oldest first
        float centre = 0.0f;
        size_t order = 0;

        FoldedHalfBand folded() const noexcept { return { taps.data(), taps.size(), centre }; }
    };

    static Filter design (float transitionWidth, float stopbandDb);

    size_t numChannels;
    Filter up, down;
    float latency;

    juce::AudioBuffer<float> buffer;    // upper rate
    juce::AudioBuffer<float> upLines;   // history then block, input doubled
    juce::AudioBuffer<float> evenLines; // history then block, even upper-rate samples
    juce::AudioBuffer<float> oddLines;  // the odd ones, delayed to meet the centre tap
};
} // namespace dsp
