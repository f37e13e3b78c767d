#pragma once

#include <array>

#include "displays/NeedleMovement.h"
#include "displays/PhosphorScreen.h"
#include "displays/RingCursor.h"
#include "dsp/ScopeRing.h"

namespace ui
{
// A width stage's stereo imager: a half-circle goniometer (mono straight up, left to the
// upper left, right to the upper right) on a dual phosphor screen, with content whose mid
// is negative folded into the upper half in red, and a correlation needle that rests at 0
// once the audio has been gone for a while. Holds nothing of the processor.
class ImagerModel
{
public:
    static constexpr int kRingSize = dsp::ScopeRing<2>::kSize;
    static constexpr float kEnergyPerSample = 0.032f;
    static constexpr float kSilence = 1.0e-4f;
    static constexpr float kClamp = 8.0f;
    static constexpr double kActivityHalfLife = 0.15;

    ImagerModel() = default;

    // Reads what arrived in the pair of rings since the last frame and plots it.
    void pushSamples (int writeIndex, unsigned blockCounter, const dsp::ScopeRing<2>& ring, int expectedSamples) noexcept;

    // Plots a block of stereo samples and, unless it is silent, sets the correlation target.
    void pushSamples (const float* left, const float* right, int count, float density) noexcept;

    // Fades, moves the correlation needle, and answers whether the display wants a repaint.
    bool step (double dt) noexcept;

    // Where a pair lands, in normalised glass coordinates, and whether it glows red.
    struct Point
    {
        float x = 0.0f, y = 0.0f;
        bool negativeMid = false;
    };
    static Point plotPoint (float left, float right) noexcept;

    // Correlation of a block, -1..1; 0 when either channel is silent or the sums overflow.
    static double correlationOf (const float* left, const float* right, int count) noexcept;

    PhosphorScreen& getScreen() noexcept { return screen; }
    const PhosphorScreen& getScreen() const noexcept { return screen; }
    double getCorrelation() const noexcept { return needle.position; }
    double getCorrelationTarget() const noexcept { return needle.target; }
    float getActivity() const noexcept { return activity; }

private:
    RingCursor cursor { kRingSize };
    std::array<float, (size_t) kRingSize> scratchLeft {};
    std::array<float, (size_t) kRingSize> scratchRight {};
    PhosphorScreen screen { true };

    NeedleMovement needle; // target, position and velocity of the correlation
    float activity = 0.0f;
};
} // namespace ui
