#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "support/Render.h"

// Helpers for tests that drive one stage function directly at the processing rate, and
// harsh material for checking that a stage stays finite and bounded.
namespace stagekit
{
using StageFunction = void (DualCompProcessor::*) (juce::AudioBuffer<float>&);
using Channels = std::vector<test::Signal>;

// Runs samples [from, to) of every channel through one stage call, in place.
inline void runCall (DualCompProcessor& p, StageFunction stage, Channels& channels, int from, int to)
{
    std::vector<float*> pointers;
    for (auto& c : channels)
        pointers.push_back (c.data() + from);
    juce::AudioBuffer<float> buffer (pointers.data(), (int) pointers.size(), to - from);
    (p.*stage) (buffer);
}

// Runs samples [from, to) in calls of blockSize samples.
inline void runBlocks (DualCompProcessor& p, StageFunction stage, Channels& channels, int from, int to,
                       int blockSize = 256)
{
    for (int start = from; start < to; start += blockSize)
        runCall (p, stage, channels, start, std::min (to, start + blockSize));
}

// Weight of the stage's effect at sample j of a linear fade of `length` steps, stepping
// before each sample (the frame's ramps and lift fades both do).
inline float fadeOut (int j, int length) { return j + 1 >= length ? 0.0f : 1.0f - (float) (j + 1) / (float) length; }
inline float fadeIn (int j, int length) { return j + 1 >= length ? 1.0f : (float) (j + 1) / (float) length; }

// Worst deviation of out from wet · w + dry · (1 − w) over [from, from + count).
inline double worstMixError (const test::Signal& out, const test::Signal& wet, const test::Signal& dry, int from,
                             int count, const std::function<float (int)>& weight)
{
    double worst = 0.0;
    for (int j = 0; j < count; ++j)
    {
        const auto i = (size_t) (from + j);
        const double w = weight (j);
        worst = std::max (worst, std::abs ((double) out[i] - ((double) wet[i] * w + (double) dry[i] * (1.0 - w))));
    }
    return worst;
}

// Material: drum-like bursts, full-scale noise and a full-scale sweep, one after another.
inline test::Stereo harshMaterial (double rate, unsigned seed = 7)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    const int burst = (int) (0.25 * rate);
    const int noise = (int) (0.5 * rate);
    const int sweep = (int) (1.0 * rate);

    test::Stereo s;
    auto add = [&s] (float l, float r)
    {
        s.left.push_back (l);
        s.right.push_back (r);
    };

    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < burst; ++i)
        {
            const double t = i / rate;
            const double thump = std::sin (2.0 * test::kPi * 60.0 * t * (1.0 + 2.0 * std::exp (-t * 40.0)));
            const double env = std::exp (-t * 18.0);
            const float hit = (float) (env * (0.7 * thump + 0.3 * uniform (rng)));
            add (std::clamp (hit, -1.0f, 1.0f), std::clamp ((float) (env * 0.5 * uniform (rng)) - hit * 0.5f, -1.0f, 1.0f));
        }

    for (int i = 0; i < noise; ++i)
        add (uniform (rng), uniform (rng));

    const double f0 = 20.0, f1 = 20000.0, duration = sweep / rate;
    for (int i = 0; i < sweep; ++i)
    {
        const double t = i / rate;
        const double phase = 2.0 * test::kPi * f0 * duration / std::log (f1 / f0) * (std::exp (t / duration * std::log (f1 / f0)) - 1.0);
        add ((float) std::sin (phase), (float) -std::sin (phase * 1.01));
    }
    return s;
}

// Every other part of the rack at neutral: compressors bypassed, character off, the
// limiter off, and the stages in the given order. Call before preparing.
inline void neutralRack (DualCompProcessor& p, const dsp::StageOrder& order)
{
    test::setParam (p, ParamID::FET_BYPASS, 1.0f);
    test::setParam (p, ParamID::OPTO_BYPASS, 1.0f);
    test::setParam (p, ParamID::ZAP_ON, 0.0f);
    test::setParam (p, ParamID::LIMIT_ON, 0.0f);
    test::setParam (p, ParamID::VOL_MATCH, 0.0f);
    test::setParam (p, ParamID::ROUTING_STATE, (float) dsp::encodeRouting (order));
}

// The processor's output moved back by its latency, so it lines up with the input.
inline test::Stereo alignedOutput (DualCompProcessor& p, const test::Stereo& out)
{
    const auto latency = (size_t) p.getLatencySamples();
    return { test::Signal (out.left.begin() + (long) latency, out.left.end()),
             test::Signal (out.right.begin() + (long) latency, out.right.end()) };
}

inline bool allFinite (const test::Signal& s)
{
    return std::all_of (s.begin(), s.end(), [] (float v) { return std::isfinite (v); });
}
} // namespace stagekit
