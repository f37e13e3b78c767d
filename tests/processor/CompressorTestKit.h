#pragma once

#include <cmath>
#include <functional>
#include <type_traits>

#include "support/EngineProbe.h"
#include "support/Render.h"

// Helpers for the compressor tests: a processor with every other stage out of the way,
// direct stage calls in blocks, and the test signals whose figures can be worked out.
namespace comp
{
constexpr double kHostRate = 48000.0;
constexpr double kRate = 96000.0; // processing rate at 2x
constexpr int kHostBlock = 512;

using StageCall = EngineProbe::StageCall;
inline constexpr StageCall kFet = EngineProbe::fetCall;
inline constexpr StageCall kOpto = EngineProbe::optoCall;

// Everything but the stage under test bypassed, character off, so the chain is clean.
inline void isolate (DualCompProcessor& p, int stage)
{
    using namespace ParamID;
    test::setParam (p, SAT_BYPASS, 1.0f);
    test::setParam (p, FET_BYPASS, stage == kFetStage ? 0.0f : 1.0f);
    test::setParam (p, OPTO_BYPASS, stage == kOptoStage ? 0.0f : 1.0f);
    test::setParam (p, PRE_WIDTH_BYPASS, 1.0f);
    test::setParam (p, POST_WIDTH_BYPASS, 1.0f);
    test::setParam (p, ZAP_ON, 0.0f);
}

inline juce::AudioBuffer<float> toBuffer (const test::Stereo& s, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, (int) s.size());
    b.copyFrom (0, 0, s.left.data(), (int) s.size());
    if (channels > 1)
        b.copyFrom (1, 0, s.right.data(), (int) s.size());
    return b;
}

inline test::Stereo fromBuffer (const juce::AudioBuffer<float>& b)
{
    const int n = b.getNumSamples();
    const float* l = b.getReadPointer (0);
    const float* r = b.getReadPointer (b.getNumChannels() > 1 ? 1 : 0);
    return { test::Signal (l, l + n), test::Signal (r, r + n) };
}

// Calls a stage directly on the whole buffer in blocks of blockSize samples.
// beforeBlock runs before each block with the index it starts at.
inline void callInBlocks (DualCompProcessor& p, StageCall stage, juce::AudioBuffer<float>& buffer, int blockSize,
                          const std::function<void (int)>& beforeBlock = {})
{
    const int n = buffer.getNumSamples();
    for (int start = 0; start < n; start += blockSize)
    {
        const int len = std::min (blockSize, n - start);
        if (beforeBlock)
            beforeBlock (start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, len);
        (p.*stage) (view);
    }
}

// A compressor stage object on its own at the 2x processing rate, with its frame and the
// key it reads, called directly in blocks: detectors and gain laws without a processor.
template <typename Stage>
struct ObjectRig
{
    using Controls = typename Stage::Controls;

    Stage stage;
    dsp::StageFrame frame;
    Controls controls;
    stages::Key key;
    float lastMeter = 0.0f;

    // Prepared as the processor prepares its stages: the rate, then playback from the controls.
    explicit ObjectRig (const std::function<void (Controls&)>& configure = {})
    {
        if (configure)
            configure (controls);
        frame.setRate (kRate);
        frame.startAt (controls.bypassed);
        stage.prepare (kRate);
        if constexpr (std::is_same_v<Stage, FetStage>)
            stage.startPlayback (controls.inputDb, controls.outputDb);
        else
            stage.startPlayback (controls.makeupDb);
    }

    // A key of one or two channels, aligned with the buffer the next call() is given.
    void setKey (const float* first, const float* second, int count) { key = { { first, second }, count, 0 }; }

    test::Stereo call (const test::Stereo& in, int channels = 2, int block = 1024)
    {
        auto buffer = toBuffer (in, channels);
        const int n = buffer.getNumSamples();
        for (int start = 0; start < n; start += block)
        {
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, start, std::min (block, n - start));
            key.offset = start;
            lastMeter = stage.process (view, frame, controls, key);
        }
        return fromBuffer (buffer);
    }

    float meter() const { return lastMeter; }
};

using FetRig = ObjectRig<FetStage>;
using OptoRig = ObjectRig<OptoStage>;

// A processor with only one compressor in circuit, prepared at 48 kHz (96 kHz inside),
// whose stage is called directly or which runs whole.
struct StageRig
{
    DualCompProcessor p;
    EngineProbe probe { p };
    int stage;

    StageRig (int stageIndex, const std::function<void (DualCompProcessor&)>& configure, bool withKey)
        : stage (stageIndex)
    {
        isolate (p, stage);
        if (configure)
            configure (p);
        test::prepare (p, kHostRate, kHostBlock, withKey);
    }

    test::Stereo call (const test::Stereo& in, int channels = 2, int block = 1024)
    {
        auto buffer = toBuffer (in, channels);
        callInBlocks (p, stage == kFetStage ? kFet : kOpto, buffer, block);
        return fromBuffer (buffer);
    }

    float meter() const { return (stage == kFetStage ? p.fetGrMeter : p.optoGrMeter).load(); }
};

// A square whose edges are rounded enough that oversampling does not overshoot 1.
inline test::Signal roundedSquare (double frequency, double rate, int n, double amplitude = 1.0)
{
    test::Signal s ((size_t) n);
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = (float) (amplitude * std::tanh (6.0 * std::sin (2.0 * test::kPi * frequency * i / rate))
                                 / std::tanh (6.0));
    return s;
}

// Exactly ±amplitude, with whole samples per half period.
inline test::Signal hardSquare (int halfPeriod, int n, float amplitude = 1.0f)
{
    test::Signal s ((size_t) n);
    for (int i = 0; i < n; ++i)
        s[(size_t) i] = (i / halfPeriod) % 2 == 0 ? amplitude : -amplitude;
    return s;
}

inline double gainDb (const test::Signal& out, const test::Signal& in, size_t from, size_t to = (size_t) -1)
{
    return test::toDb (test::rms (out, from, to) / test::rms (in, from, to));
}
} // namespace comp
