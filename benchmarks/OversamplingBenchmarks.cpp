// The oversampling round trip alone, as the processor runs it: stereo, 512-sample host
// blocks, up and straight back down. The framework's class against ours, 2x and 4x.

#include "dsp/HalfBandOversampler.h"
#include "PerSample.h"

#include <benchmark/benchmark.h>

#include <juce_dsp/juce_dsp.h>

#include <random>

namespace
{
constexpr int kBlock = 512;

template <typename Oversampler>
void roundTrip (benchmark::State& state, Oversampler& oversampler)
{
    oversampler.initProcessing ((size_t) kBlock);
    juce::AudioBuffer<float> source (2, kBlock), buffer (2, kBlock);
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
            source.setSample (ch, i, noise (random));

    // Each block is copied in first (about 0.1 ns per frame), since the way down writes over it.
    juce::dsp::AudioBlock<float> block (buffer);
    for (auto _ : state)
    {
        block.copyFrom (source);
        auto up = oversampler.processSamplesUp (block);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        oversampler.processSamplesDown (block);
        benchmark::ClobberMemory();
    }
    reportPerSample (state, kBlock);
}

void BM_FrameworkOversampling (benchmark::State& state)
{
    using OS = juce::dsp::Oversampling<float>;
    OS oversampler (2, (size_t) state.range (0), OS::filterHalfBandFIREquiripple, true, false);
    roundTrip (state, oversampler);
}

void BM_HalfBandOversampler (benchmark::State& state)
{
    dsp::HalfBandOversampler oversampler (2, (size_t) state.range (0));
    roundTrip (state, oversampler);
}
} // namespace

// Argument: the factor exponent, 1 for 2x and 2 for 4x.
BENCHMARK (BM_FrameworkOversampling)->Arg (1)->Arg (2);
BENCHMARK (BM_HalfBandOversampler)->Arg (1)->Arg (2);
