#pragma once

#include "dsp/LiftGain.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace dsp
{
// What every reorderable stage wraps around its own processing: the 20 ms bypass
// crossfade and the lift fade used while its module is dragged.
struct StageFrame
{
    static constexpr double kBypassSeconds = 0.02;
    static constexpr float kSkipBelow = 0.001f;

    enum class Entry
    {
        process,     // run sample by sample, mixing with nextMix()
        skipped,     // bypassed and faded out: audio untouched
        fullyLifted  // held out of the rack: audio untouched
    };

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> enableRamp;
    LiftGain lift;

    StageFrame() { enableRamp.setCurrentAndTargetValue (1.0f); }

    void setBypassTarget (bool bypassed) noexcept { enableRamp.setTargetValue (bypassed ? 0.0f : 1.0f); }

    bool canSkip (bool bypassed, bool listening) const noexcept
    {
        return bypassed && ! listening && enableRamp.getCurrentValue() < kSkipBelow;
    }

    bool isFullyLifted() const noexcept { return lift.lifting && lift.position == 0; }

    // Fully in circuit with no fade moving: nextMix() would return exactly 1 and change
    // nothing, so a loop may leave it out.
    bool isSettledIn() const noexcept
    {
        return ! lift.lifting && lift.position == lift.length && ! enableRamp.isSmoothing()
               && enableRamp.getTargetValue() == 1.0f;
    }

    // The entry rules every stage applies at the start of a call of numSamples samples.
    Entry enter (bool bypassed, bool listening, int numSamples) noexcept
    {
        setBypassTarget (bypassed);

        if (canSkip (bypassed, listening))
        {
            lift.advance (numSamples);
            return Entry::skipped;
        }

        if (isFullyLifted())
        {
            enableRamp.skip (numSamples);
            return Entry::fullyLifted;
        }

        return Entry::process;
    }

    // Per-sample mix weight of the wet signal: steps the lift fade, then the ramp.
    float nextMix() noexcept
    {
        lift.step();
        const float r = enableRamp.getNextValue();
        return r * lift.fraction();
    }

    void setRate (double processingRate) noexcept
    {
        enableRamp.reset (rampLength (kBypassSeconds, processingRate));
        lift.setRate (processingRate);
    }

    // Playback starts with the stage where its switch says, without fades.
    void startAt (bool bypassed) noexcept
    {
        enableRamp.setCurrentAndTargetValue (bypassed ? 0.0f : 1.0f);
        lift.settleIn();
    }
};
} // namespace dsp
