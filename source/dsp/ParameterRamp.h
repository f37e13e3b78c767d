#pragma once

#include "dsp/Decibels.h"

namespace dsp
{
// The one glide every continuous control of the rack takes to a new value: a straight
// line in the control's own units (dB, %, knob position), 20 ms long at the rate where
// the control acts, whatever the host's block size. A knob turned while the music plays
// or automation stepping at the block rate never clicks or zippers. Once there it holds
// the target itself, so a settled control sounds exactly like one that never moved.
class ParameterRamp
{
public:
    static constexpr double kSeconds = 0.02;

    // A new rate lands on the target: the rate changes only where the audio is faded out.
    void setRate (double rate) noexcept
    {
        length = rampLength (kSeconds, rate);
        jumpTo (target);
    }

    // Straight to a value, without a glide (playback starts where the controls are).
    void jumpTo (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    // A new target starts a fresh glide from wherever the value is now.
    void setTarget (float value) noexcept
    {
        if (value == target)
            return;
        target = value;
        remaining = length;
        step = (target - current) / (float) length;
    }

    bool isGliding() const noexcept { return remaining > 0; }
    float getTarget() const noexcept { return target; }
    float getCurrent() const noexcept { return current; }

    // The value for the next sample.
    float next() noexcept
    {
        if (remaining > 0)
            current = --remaining == 0 ? target : current + step;
        return current;
    }

    // Moves on by numSamples at once, for a call that leaves the audio alone.
    void skip (int numSamples) noexcept
    {
        if (numSamples >= remaining)
            jumpTo (target);
        else
        {
            current += step * (float) numSamples;
            remaining -= numSamples;
        }
    }

private:
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;
    int length = 1;
};
} // namespace dsp
