#pragma once

#include <benchmark/benchmark.h>

// Reports the time per host sample frame (both channels together) as "ns_per_sample".
inline void reportPerSample (benchmark::State& state, int framesPerIteration)
{
    const double frames = (double) state.iterations() * framesPerIteration;
    state.counters["ns_per_sample"] =
        benchmark::Counter (frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
