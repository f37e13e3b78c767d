#pragma once

#include "dsp/HalfBandStage.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace dsp
{
// 2x, 4x, 8x or 16x oversampling by a cascade of half-band equiripple stages: the filters,
// the latency and the output, bit for bit, of the framework's `juce::dsp::Oversampling`
// built with filterHalfBandFIREquiripple and without integer latency, at a fraction of its
// cost. The calls are the framework's too. The block returned by processSamplesUp has the
// input's channels; the caller may process it in place before processSamplesDown.
class HalfBandOversampler
{
public:
    HalfBandOversampler (size_t numChannels, size_t factorExponent, bool isMaximumQuality = true);

    // Allocates for blocks of up to maxSamplesBeforeOversampling, and resets.
    void initProcessing (size_t maxSamplesBeforeOversampling);
    void reset() noexcept;

    // In samples at the lower rate; fractional.
    float getLatencyInSamples() const noexcept;
    size_t getOversamplingFactor() const noexcept { return (size_t) 1 << stages.size(); }

    // Empty until initProcessing has been called.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept;
    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept;

private:
    std::vector<HalfBandStage> stages;
    bool isReady = false;
};
} // namespace dsp
