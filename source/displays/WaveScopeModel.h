#pragma once

#include <array>

#include "displays/PhosphorScreen.h"
#include "displays/RingCursor.h"
#include "dsp/ScopeRing.h"

namespace ui
{
// The saturation scope: a triggered sweep of 256 samples that starts at a rising zero
// crossing (or after 256 samples of waiting), drawn as a beam onto a single phosphor
// screen. The caller hands in the ring's position and samples each frame; nothing of the
// processor is kept.
class WaveScopeModel
{
public:
    static constexpr int kRingSize = dsp::ScopeRing<1>::kSize;
    static constexpr int kSweepLength = 256;
    static constexpr int kMaxWait = 256;
    static constexpr float kIntensity = 0.14f;
    static constexpr float kSilence = 1.0e-4f;
    static constexpr float kArmLevel = -0.001f;

    WaveScopeModel() = default;

    // Reads what arrived in the ring since the last frame and draws it.
    void pushSamples (int writeIndex, unsigned blockCounter, const dsp::ScopeRing<1>& ring, int expectedSamples) noexcept;

    // Draws a run of samples, oldest first; an overrun abandons the sweep in progress.
    void pushSamples (const float* samples, int count, bool overrun, float density) noexcept;

    // Fades by dt seconds and answers whether the display wants a repaint.
    bool step (double dt) noexcept;

    // The beam's position in field units (320 x 170) for sample v at a sweep position.
    static float beamX (int sweepPosition) noexcept;
    static float beamY (float v) noexcept;

    PhosphorScreen& getScreen() noexcept { return screen; }
    const PhosphorScreen& getScreen() const noexcept { return screen; }
    int getSweepPosition() const noexcept { return sweepPosition; }
    float getIntensity() const noexcept { return intensity; }

private:
    void abandonSweep() noexcept;
    void drawTo (float x, float y) noexcept;

    RingCursor cursor { kRingSize };
    std::array<float, (size_t) kRingSize> scratch {};
    PhosphorScreen screen { false };

    int sweepPosition = -1;
    int waitCount = 0;
    bool armed = false;
    bool hasPrevious = false;
    float previousSample = 0.0f;
    float previousX = 0.0f, previousY = 0.0f;
    float intensity = kIntensity;
    bool wasDrawing = false;
};
} // namespace ui
