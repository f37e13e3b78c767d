/*
 * Benchmarks the processor by pushing one buffer of generated noise through it in fixed-size
 * blocks under a wall clock. runBench first resolves the user's settings on a throwaway processor,
 * then makes the noise once and shares it read-only between scenarios so that their figures
 * compare. For each scenario runScenario builds a new processor, sets buses and parameters in that
 * order, and keeps the best of several timed passes. Results are printed only after the last
 * scenario has succeeded, so a failure returns an error and prints no partial table or JSON.
 */
#include "BenchCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>

#include "BenchScenarios.h"
#include "HostSetup.h"
#include "JsonText.h"
#include "ParameterValues.h"
#include "processor/PluginProcessor.h"

namespace render
{
namespace
{
// Fixed for every benchmark, since the option table refuses --block together with --bench.
constexpr int kBenchBlockSize = 512;
constexpr int kRepetitions = 3;
constexpr float kNoiseAmplitude = 0.5f;

struct BenchResult
{
    std::string name;
    double seconds = 0.0;
    double wallSeconds = 0.0;
    double realtimeFactor = 0.0;
    double nsPerFrame = 0.0;
};

// The seed is constant, so each run measures the same samples. nextFloat gives 0 up to but not
// including 1, which is mapped around zero: 0.75 becomes 0.5 * (1.5 - 1) = 0.25.
juce::AudioBuffer<float> stereoNoise (int frames)
{
    juce::AudioBuffer<float> noise (2, frames);
    juce::Random random (0x4a1c);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < frames; ++i)
            noise.setSample (ch, i, kNoiseAmplitude * (2.0f * random.nextFloat() - 1.0f));
    return noise;
}

// One pass over the noise, block by block; returns the wall time of the processing alone.
double timeOnePass (DualCompProcessor& processor, const juce::AudioBuffer<float>& noise, double rate)
{
    // Repeated before every pass and kept, like the buffer allocation below, ahead of the clock so
    // that setup is not timed.
    processor.prepareToPlay (rate, kBenchBlockSize);
    juce::AudioBuffer<float> host (2, kBenchBlockSize);
    juce::MidiBuffer midi;
    const int frames = noise.getNumSamples();

    const auto began = std::chrono::steady_clock::now();
    for (int start = 0; start < frames; start += kBenchBlockSize)
    {
        // The last block may be short: 1000 frames run as 512 and then 488.
        const int n = std::min (kBenchBlockSize, frames - start);
        // Refers to host's channel memory instead of allocating, while showing the processor a
        // length of n. Processing happens in place, so the noise is copied in and stays intact for
        // later passes.
        juce::AudioBuffer<float> block (host.getArrayOfWritePointers(), 2, n);
        block.copyFrom (0, 0, noise, 0, start, n);
        block.copyFrom (1, 0, noise, 1, start, n);
        processor.processBlock (block, midi);
    }
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
}

juce::Result runScenario (const BenchScenario& scenario, const juce::AudioBuffer<float>& noise, double rate,
                          BenchResult& result)
{
    auto processor = std::make_unique<DualCompProcessor>();
    // Zero key channels disables the sidechain bus. This has to happen before timeOnePass calls
    // prepareToPlay.
    if (auto r = configureBuses (*processor, 2, 0); r.failed())
        return r;
    // List order matters: most scenarios switch everything off first and then put a stage back in.
    for (const auto& setting : scenario.settings)
    {
        ParameterChange change;
        if (auto r = resolveChange (*processor, setting, change); r.failed())
            return juce::Result::fail ("--set " + r.getErrorMessage());
        applyChange (change);
    }

    // The fastest pass is the one least disturbed by the rest of the machine.
    double fastest = std::numeric_limits<double>::max();
    for (int i = 0; i < kRepetitions; ++i)
        fastest = std::min (fastest, timeOnePass (*processor, noise, rate));

    const int frames = noise.getNumSamples();
    result.name = scenario.name;
    result.seconds = frames / rate;
    result.wallSeconds = fastest;
    // Guards against a clock that measured no elapsed time. For 960000 frames at 48000 Hz, 20 s of
    // audio done in 0.1 s gives 200 times real time and about 104.2 ns per frame.
    result.realtimeFactor = fastest > 0.0 ? result.seconds / fastest : 0.0;
    result.nsPerFrame = frames > 0 ? fastest * 1.0e9 / frames : 0.0;
    return juce::Result::ok();
}

void printTable (const std::vector<BenchResult>& results)
{
    std::printf ("%-10s %10s %10s %12s %10s\n", "scenario", "audio s", "wall s", "x realtime", "ns/frame");
    for (const auto& r : results)
        std::printf ("%-10s %10.3f %10.4f %12.1f %10.1f\n", r.name.c_str(), r.seconds, r.wallSeconds,
                     r.realtimeFactor, r.nsPerFrame);
}

void printJson (const std::vector<BenchResult>& results)
{
    std::vector<std::string> items;
    for (const auto& r : results)
        items.push_back (json::object ({
            { "name", json::string (r.name) },
            { "seconds", json::number (r.seconds) },
            { "wallSeconds", json::number (r.wallSeconds) },
            { "realtimeFactor", json::number (r.realtimeFactor) },
            { "nsPerFrame", json::number (r.nsPerFrame) },
        }));
    std::printf ("%s\n", json::object ({ { "scenarios", json::array (items) } }).c_str());
}
} // namespace

juce::Result runBench (const Options& options)
{
    const auto scenarios = benchScenarios (options.sets);

    // Refuse a bad --set before spending any time.
    {
        DualCompProcessor probe;
        for (const auto& setting : options.sets)
        {
            ParameterChange change;
            if (auto r = resolveChange (probe, setting, change); r.failed())
                return juce::Result::fail ("--set " + r.getErrorMessage());
        }
    }

    // At least one frame is generated. The largest accepted options, 3600 s at 384000 Hz, give
    // 1382400000 frames, which still fits an int.
    const auto noise = stereoNoise ((int) std::max (1.0, std::round (options.seconds * options.rate)));
    std::vector<BenchResult> results;
    for (const auto& scenario : scenarios)
    {
        BenchResult result;
        if (auto r = runScenario (scenario, noise, options.rate, result); r.failed())
            return r;
        results.push_back (result);
    }

    if (options.json)
        printJson (results);
    else
        printTable (results);
    return juce::Result::ok();
}
} // namespace render
