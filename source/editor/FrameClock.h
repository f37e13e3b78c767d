#pragma once

#include <cmath>

#include <juce_core/juce_core.h>

namespace ui
{
// The editor's display-frame clock: from the vblank timestamps it learns the frame period
// and divides the frames down to about 64 meter frames and 30 scope frames a second, so
// the displays repaint at the same rate on a 60 Hz and on a 120 Hz screen.
struct FrameClock
{
    static constexpr double kLongestFrame = 0.1; // gaps this long (hidden window, stall) teach nothing

    struct Frame
    {
        double dt = 0.0;     // seconds since the previous vblank, 0 on the first
        bool valid = false;  // dt is finite and positive
        bool meterFrame = false;
        bool scopeFrame = false;
    };

    bool hasLastVBlank = false;
    double lastVBlankTime = 0.0;
    double meterInterval = 1.0 / 64.0;
    double scopeInterval = 1.0 / 30.0;
    double framePeriod = 0.0; // smoothed seconds per display frame, 0 until known
    int meterFrameCounter = 0;
    int scopeFrameCounter = 0;
    bool scopeFrameDue = false;

    Frame tick (double t) noexcept
    {
        Frame frame;
        frame.dt = hasLastVBlank ? t - lastVBlankTime : 0.0;
        lastVBlankTime = t;
        hasLastVBlank = true;
        frame.valid = std::isfinite (frame.dt) && frame.dt > 0.0;

        if (frame.valid && frame.dt < kLongestFrame)
            framePeriod = framePeriod > 0.0 ? framePeriod + 0.05 * (juce::jmin (2.0 * framePeriod, frame.dt) - framePeriod)
                                            : frame.dt;

        const auto m = framePeriod > 0.0 ? juce::jmax (1, juce::roundToInt (meterInterval / framePeriod)) : 1;
        scopeFrameDue = false;
        if (++meterFrameCounter >= m)
        {
            meterFrameCounter = 0;
            frame.meterFrame = true;

            const auto s = framePeriod > 0.0
                               ? juce::jmax (1, (int) std::ceil (scopeInterval / (framePeriod * (double) m) - 0.05))
                               : 1;
            if (++scopeFrameCounter >= s)
            {
                scopeFrameCounter = 0;
                scopeFrameDue = true;
            }
        }
        frame.scopeFrame = scopeFrameDue;
        return frame;
    }
};
} // namespace ui
