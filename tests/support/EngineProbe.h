#pragma once

#include "processor/PluginProcessor.h"

// White-box view of the processor's private state, for tests only.
struct EngineProbe
{
    // Held by reference, so the processor must outlive the probe. With no constructor, EngineProbe
    // { processor } is enough to make one.
    DualCompProcessor& p;

    // The stage calls the routing makes, for tests that drive one stage in the processor.
    using StageCall = void (DualCompProcessor::*) (juce::AudioBuffer<float>&);
    static constexpr StageCall fetCall = &DualCompProcessor::processFETCompressor;
    static constexpr StageCall optoCall = &DualCompProcessor::processOptoCompressor;
    static constexpr StageCall preWidthCall = &DualCompProcessor::processPreWidth;
    static constexpr StageCall postWidthCall = &DualCompProcessor::processPostWidth;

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
    dsp::WidthStage& preWidth() { return p.preWidth; }
    dsp::WidthStage& postWidth() { return p.postWidth; }
    void recomputeSampleRateCoeffs() { p.recomputeSampleRateCoeffs(); }

    // Compressors: their states, and the key a direct stage call reads.
    FetStage& fet() { return p.fet; }
    OptoStage& opto() { return p.opto; }
    void setKey (const float* first, const float* second, int count, int offset = 0)
    {
        p.keyChannels = { first, second };
        p.keyChannelCount = count;
        p.keyOffset = offset;
    }
    void runRouting (juce::AudioBuffer<float>& working) { p.runRouting (working); }

    // Output section, callable on a working buffer of the test's own making.
    OutputSection& output() { return p.outputSection; }
    juce::AudioBuffer<float>& drySignal() { return p.outputSection.drySignal; }
    void measureInputAndCopyDry (juce::AudioBuffer<float>& working)
    {
        p.outputSection.beforeChain (working, valueOf (p.raw.mix), isOn (p.raw.volMatch));
    }
    void finishOutputSection (juce::AudioBuffer<float>& working)
    {
        p.outputSection.afterChain (working, valueOf (p.raw.output), p.blockHadRoutingDip);
    }
    void setBlockHadRoutingDip (bool dip) { p.blockHadRoutingDip = dip; }
    dsp::TruePeakLimiter& limiter() { return p.limiter; }
};
