#pragma once

#include <functional>
#include <vector>

#include "ParameterValues.h"

class DualCompProcessor;

namespace render
{
// A parameter change made before the first host block that starts at or after a sample.
struct TimedChange
{
    juce::int64 firstSample = 0;
    ParameterChange change;
};

struct RenderRequest
{
    const juce::AudioBuffer<float>* input = nullptr; // the main bus's channels
    const juce::AudioBuffer<float>* key = nullptr;   // the sidechain's, or none; padded with silence
    int blockSize = 512;
    bool compensateLatency = true;
    std::vector<TimedChange> changes; // sorted by firstSample, stable
    std::function<void (juce::int64 blockStart, int numSamples)> afterBlock;
};

// Runs a prepared processor block by block as a host does. Compensating, the render runs
// on past the input by the reported latency, feeding silence, and drops the first latency
// samples, so the result lines up with the input; otherwise it is exactly what a host
// receives. Either way the result has the input's length and channel count.
juce::AudioBuffer<float> renderBlocks (DualCompProcessor& processor, const RenderRequest& request);

// Host blocks a render of this request takes, for progress.
juce::int64 renderLength (const DualCompProcessor& processor, const RenderRequest& request);
} // namespace render
