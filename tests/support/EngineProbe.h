#pragma once

#include "processor/PluginProcessor.h"

// White-box view of the processor's private state, for tests only.
struct EngineProbe
{
    DualCompProcessor& p;

    dsp::RoutingDip& routing() { return p.routing; }
    dsp::StageFrame& frame (int stage) { return p.stageFrames[(size_t) stage]; }
    dsp::IntegerDelay& alignmentDelay() { return p.alignmentDelay; }
    int keyChannelCount() const { return p.keyChannelCount; }
    int keyOffset() const { return p.keyOffset; }
    bool osMode4x() const { return p.osMode4x; }
    int preparedBlockSize() const { return p.preparedBlockSize; }
    int limiterChannels() const { return p.limiterChannels; }
    bool blockHadRoutingDip() const { return p.blockHadRoutingDip; }
    const std::array<int, 2>& osAlignDelay() const { return p.osAlignDelay; }

    // Output section, callable on a working buffer of the test's own making.
    OutputState& output() { return p.outputSection; }
    juce::AudioBuffer<float>& drySignal() { return p.drySignal; }
    void measureInputAndCopyDry (juce::AudioBuffer<float>& working) { p.measureInputAndCopyDry (working); }
    void finishOutputSection (juce::AudioBuffer<float>& working) { p.finishOutputSection (working); }
    void setBlockHadRoutingDip (bool dip) { p.blockHadRoutingDip = dip; }
    dsp::TruePeakLimiter& limiter() { return p.limiter; }
};
