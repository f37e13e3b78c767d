// The saturation and ZAP! stage objects on their own, each against its per-sample reference
// with the C library (tests/support), and the two compressors, over a 512-frame host block
// at 4x (2048 stereo samples at 192 kHz). "ns_per_sample" is per stereo sample at the processing rate; twice or four
// times that is the stage's share of a host frame at 2x or 4x.

#include "PerSample.h"
#include "processor/character/CharacterStage.h"
#include "processor/stages/FetStage.h"
#include "processor/stages/OptoStage.h"
#include "processor/stages/SaturationStage.h"
#include "support/PlainCharacterStage.h"
#include "support/PlainSaturationStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>

namespace
{
constexpr int kSamples = 2048;
constexpr double kRate = 192000.0;

// Loud stereo noise with a low sine under it, refilled before every call.
struct Material
{
    juce::AudioBuffer<float> source { 2, kSamples };
    juce::AudioBuffer<float> working { 2, kSamples };

    Material()
    {
        std::mt19937 random (23);
        std::uniform_real_distribution<float> unit (-0.5f, 0.5f);
        for (int i = 0; i < kSamples; ++i)
            for (int ch = 0; ch < 2; ++ch)
                source.setSample (ch, i, unit (random) + 0.4f * (float) std::sin (0.002 * i + ch));
    }

    juce::AudioBuffer<float>& fresh()
    {
        working.makeCopyOf (source, true);
        return working;
    }
};

template <class Stage>
void runSaturation (benchmark::State& state)
{
    juce::ScopedNoDenormals flush;
    Material material;
    Stage stage;
    dsp::StageFrame frame;
    dsp::ScopeRing<1> scope;
    frame.setRate (kRate);
    stage.prepare (kRate);
    frame.startAt (false);
    stage.startPlayback (50.0f);
    const SaturationStage::Call call { 50.0f, false, false };
    for (auto _ : state)
    {
        if constexpr (std::is_same_v<Stage, SaturationStage>)
            stage.process (material.fresh(), frame, call, scope);
        else
            stage.process (material.fresh(), frame, call);
        benchmark::ClobberMemory();
    }
    reportPerSample (state, kSamples);
}

template <class Stage>
void runCharacter (benchmark::State& state)
{
    juce::ScopedNoDenormals flush;
    Material material;
    Stage stage;
    const CharacterStage::Call call { true, { 0.5f, 0.5f, 0.5f } };
    stage.prepare (kRate);
    stage.startPlayback (call.zapOn, call.amounts);
    for (auto _ : state)
    {
        stage.process (material.fresh(), call);
        benchmark::ClobberMemory();
    }
    reportPerSample (state, kSamples);
}

// A compressor working hard on the noise, as the renderer's bench scenarios set it.
template <class Stage, class Controls>
void runCompressor (benchmark::State& state, Stage& stage, const Controls& controls)
{
    juce::ScopedNoDenormals flush;
    Material material;
    dsp::StageFrame frame;
    frame.setRate (kRate);
    stage.prepare (kRate);
    frame.startAt (false);
    const stages::Key noKey;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (stage.process (material.fresh(), frame, controls, noKey));
        benchmark::ClobberMemory();
    }
    reportPerSample (state, kSamples);
}

void BM_FetStage (benchmark::State& state)
{
    FetStage stage;
    FetStage::Controls controls;
    controls.inputDb = 12.0f;
    controls.outputDb = 4.0f;
    controls.ratio = 1.0f;
    stage.startPlayback (controls.inputDb, controls.outputDb);
    runCompressor (state, stage, controls);
}

void BM_OptoStage (benchmark::State& state)
{
    OptoStage stage;
    OptoStage::Controls controls;
    controls.peakReduction = 50.0f;
    controls.makeupDb = 3.0f;
    stage.startPlayback (controls.makeupDb);
    runCompressor (state, stage, controls);
}

void BM_SaturationStage (benchmark::State& state) { runSaturation<SaturationStage> (state); }
void BM_SaturationPerSample (benchmark::State& state) { runSaturation<test::PlainSaturationStage> (state); }
void BM_CharacterStage (benchmark::State& state) { runCharacter<CharacterStage> (state); }
void BM_CharacterPerSample (benchmark::State& state) { runCharacter<test::PlainCharacterStage> (state); }
} // namespace

BENCHMARK (BM_SaturationStage);
BENCHMARK (BM_SaturationPerSample);
BENCHMARK (BM_CharacterStage);
BENCHMARK (BM_CharacterPerSample);
BENCHMARK (BM_FetStage);
BENCHMARK (BM_OptoStage);
