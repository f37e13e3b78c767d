#pragma once

#include "dsp/Decibels.h"

#include <algorithm>
#include <cmath>

namespace dsp
{
// Fade of a stage whose module is held by a drag: position/length is the share of the
// stage's effect that is still heard.
struct LiftGain
{
    static constexpr double kSeconds = 0.15;

    int length = 7200;
    int position = 7200;
    bool lifting = false;

    float fraction() const noexcept { return (float) position / (float) length; }

    void step() noexcept
    {
        if (lifting)
            position = std::max (position - 1, 0);
        else
            position = std::min (position + 1, length);
    }

    void advance (int numSamples) noexcept
    {
        if (lifting)
            position = std::max (position - numSamples, 0);
        else
            position = std::min (position + numSamples, length);
    }

    // A new rate keeps the fade at the same fraction.
    void setRate (double processingRate) noexcept
    {
        const int newLength = rampLength (kSeconds, processingRate);
        const double scaled = std::round ((double) position * (double) newLength / (double) length);
        position = (int) std::clamp (scaled, 0.0, (double) newLength);
        length = newLength;
    }

    void settleIn() noexcept
    {
        lifting = false;
        position = length;
    }
};
} // namespace dsp
