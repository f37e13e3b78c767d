#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "processor/PluginProcessor.h"

// Helpers for the state and preset tests: whole-processor snapshots to prove that
// something changed nothing, random settings, and hand-made state blobs.
namespace test
{
struct ProcessorSnapshot
{
    std::vector<float> raw;        // every parameter's plain value, in host order
    std::vector<float> normalised; // and what the host sees
    int preset = 0;
    bool snapRequested = false;
    int liftedStage = -1;
};

// Field by field, so that a failure names what differs.
inline ::testing::AssertionResult same (const ProcessorSnapshot& a, const ProcessorSnapshot& b)
{
    for (size_t i = 0; i < a.raw.size() && i < b.raw.size(); ++i)
        if (a.raw[i] != b.raw[i] || a.normalised[i] != b.normalised[i])
            return ::testing::AssertionFailure() << "parameter " << i << ": " << a.raw[i] << " (" << a.normalised[i]
                                                 << ") vs " << b.raw[i] << " (" << b.normalised[i] << ")";
    if (a.raw.size() != b.raw.size())
        return ::testing::AssertionFailure() << "parameter count";
    if (a.preset != b.preset)
        return ::testing::AssertionFailure() << "preset " << a.preset << " vs " << b.preset;
    if (a.snapRequested != b.snapRequested)
        return ::testing::AssertionFailure() << "snap request " << a.snapRequested << " vs " << b.snapRequested;
    if (a.liftedStage != b.liftedStage)
        return ::testing::AssertionFailure() << "lifted stage " << a.liftedStage << " vs " << b.liftedStage;
    return ::testing::AssertionSuccess();
}

inline juce::RangedAudioParameter& ranged (juce::AudioProcessorParameter* parameter)
{
    return *dynamic_cast<juce::RangedAudioParameter*> (parameter);
}

inline ProcessorSnapshot snapshot (DualCompProcessor& p)
{
    ProcessorSnapshot s;
    for (auto* parameter : p.getParameters())
    {
        s.raw.push_back (p.parameters.getRawParameterValue (ranged (parameter).getParameterID())->load());
        s.normalised.push_back (parameter->getValue());
    }
    s.preset = p.getCurrentPresetIndex();
    s.snapRequested = p.routingSnapRequested.load();
    s.liftedStage = p.liftedStage.load();
    return s;
}

// Every parameter to a random legal value, as a host's automation could leave it.
inline void randomise (DualCompProcessor& p, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> position (0.0f, 1.0f);
    for (auto* parameter : p.getParameters())
    {
        // Snapped to the parameter's grid: a switch is 0 or 1, as a host leaves it.
        auto& r = ranged (parameter);
        r.setValueNotifyingHost (r.convertTo0to1 (r.convertFrom0to1 (position (rng))));
    }
}

inline juce::MemoryBlock save (DualCompProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

inline void restore (DualCompProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

// A blob in the wrapper format around any text, built by hand.
inline juce::MemoryBlock wrap (const std::string& text, juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace test
