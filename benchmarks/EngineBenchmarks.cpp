// CPU cost of the engine at 48 kHz, reported as ns per host sample (both channels).

#include "dsp/TruePeakLimiter.h"
#include "processor/PluginProcessor.h"
#include "support/PlainTruePeakLimiter.h"
#include "LoudProgramme.h"
#include "PerSample.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
using bench::programme;
constexpr double kRate = 48000.0;
constexpr int kBlock = bench::kProgrammeBlock;
constexpr int kSignalBlocks = bench::kProgrammeBlocks;

// Each block is copied in first (about 0.1 ns per sample), since the limiter works in place.
template <typename Limiter>
void limiterBenchmark (benchmark::State& state, bool on, float amplitude)
{
    Limiter limiter;
    limiter.prepare (kRate, 2);
    const auto source = programme (amplitude);
    std::vector<float> left ((size_t) kBlock), right ((size_t) kBlock);
    float* channels[2] { left.data(), right.data() };
    size_t block = 0;

    // Setup stays outside this loop, so only the two copies, the call and the barriers are timed,
    // and the limiter carries its state from one block to the next.
    for (auto _ : state)
    {
        // Walks the 64 blocks in order and wraps: block 63 starts at frame 32256, block 64 at
        // frame 0 again.
        const size_t offset = (block++ % kSignalBlocks) * kBlock;
        std::copy_n (source[0].begin() + (long) offset, kBlock, left.begin());
        std::copy_n (source[1].begin() + (long) offset, kBlock, right.begin());
        // The returned value and the samples written through the pointers are both forced to count
        // as used, or the compiler could drop work whose result nobody reads.
        benchmark::DoNotOptimize (limiter.process (channels, 2, kBlock, on, -1.0f));
        benchmark::ClobberMemory();
    }
    reportPerSample (state, kBlock);
}

void BM_Limiter_Off (benchmark::State& s) { limiterBenchmark<dsp::TruePeakLimiter> (s, false, 1.5f); }
void BM_Limiter_On_Loud (benchmark::State& s) { limiterBenchmark<dsp::TruePeakLimiter> (s, true, 1.5f); }
void BM_Limiter_On_Quiet (benchmark::State& s) { limiterBenchmark<dsp::TruePeakLimiter> (s, true, 0.3f); }
// What lv2bench feeds the peers: silence.
void BM_Limiter_On_Silence (benchmark::State& s) { limiterBenchmark<dsp::TruePeakLimiter> (s, true, 0.0f); }
void BM_PlainLimiter_Off (benchmark::State& s) { limiterBenchmark<test::PlainTruePeakLimiter> (s, false, 1.5f); }
void BM_PlainLimiter_On_Loud (benchmark::State& s) { limiterBenchmark<test::PlainTruePeakLimiter> (s, true, 1.5f); }
void BM_PlainLimiter_On_Quiet (benchmark::State& s) { limiterBenchmark<test::PlainTruePeakLimiter> (s, true, 0.3f); }

// The whole processor with its default settings, 2x or 4x.
void BM_Processor (benchmark::State& state)
{
    DualCompProcessor processor;
    // Parameter values are normalised here, so 1.0f selects the top of the range. It is set before
    // prepareToPlay so that preparation already sees it. An argument of 2 leaves the default in
    // place.
    if (state.range (0) == 4)
        if (auto* os = processor.parameters.getParameter (ParamID::OS_RENDER))
            os->setValueNotifyingHost (1.0f);
    processor.prepareToPlay (kRate, kBlock);

    // Tone and noise weights add up to 1, so no input sample exceeds 0.25.
    const auto source = programme (0.25f);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    size_t block = 0;

    // The processor works in place, so the buffer is refilled each time; otherwise the output of
    // one block would be the input of the next.
    for (auto _ : state)
    {
        const size_t offset = (block++ % kSignalBlocks) * kBlock;
        buffer.copyFrom (0, 0, source[0].data() + offset, kBlock);
        buffer.copyFrom (1, 0, source[1].data() + offset, kBlock);
        processor.processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }
    reportPerSample (state, kBlock);
}
} // namespace

BENCHMARK (BM_Limiter_Off);
BENCHMARK (BM_Limiter_On_Loud);
BENCHMARK (BM_Limiter_On_Quiet);
BENCHMARK (BM_Limiter_On_Silence);
BENCHMARK (BM_PlainLimiter_Off);
BENCHMARK (BM_PlainLimiter_On_Loud);
BENCHMARK (BM_PlainLimiter_On_Quiet);
BENCHMARK (BM_Processor)->Arg (2)->Arg (4);

int main (int argc, char** argv)
{
    // Must outlive every processor the benchmarks create, which is why the program has its own
    // main instead of the library's.
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
