/*
 * Draws runs of audio samples as an oscilloscope trace on a phosphor field. While no sweep is
 * running, samples are only checked for a trigger; during a sweep each one becomes a beam
 * position, joined to the one before by deposits of energy. This state is kept between calls, so a
 * sweep can start in one run and finish in a later one. Stepping fades the field and reports
 * whether to repaint.
 */
#include "displays/WaveScopeModel.h"

#include <algorithm>
#include <cmath>

namespace ui
{
namespace
{
constexpr float kFieldW = (float) PhosphorScreen::kWidth;
constexpr float kFieldH = (float) PhosphorScreen::kHeight;
constexpr float kStepLength = 0.7f; // field units between beam deposits
constexpr int kMaxSteps = 96;
constexpr float kFullScale = 1.03f; // beyond this the beam pins to the graticule edge
} // namespace

float WaveScopeModel::beamX (int position) noexcept
{
    // Positions 0 to 255 map to 6 to 314, leaving equal margins on the 320-unit field.
    return 2.0f * (154.0f * (float) position / 255.0f + 3.0f);
}

float WaveScopeModel::beamY (float v) noexcept
{
    // The pinned values match the formula below at -1.03 and 1.03, so the beam doesn't jump at the
    // limits.
    if (v < -kFullScale)
        return 161.22f;
    if (v > kFullScale)
        return 8.780003f;
    return 2.0f * (42.5f - 37.0f * v);
}

void WaveScopeModel::pushSamples (int writeIndex, unsigned blockCounter, const dsp::ScopeRing<1>& ring,
                                  int expectedSamples) noexcept
{
    const auto span = cursor.next (writeIndex, blockCounter, expectedSamples);
    if (span.count <= 0 && ! span.overrun)
        return;

    const auto count = std::min (span.count, kRingSize);
    for (int i = 0; i < count; ++i)
        scratch[(size_t) i] = ring.read (0, span.start + i);

    pushSamples (scratch.data(), count, span.overrun, span.density);
}

void WaveScopeModel::abandonSweep() noexcept
{
    sweepPosition = -1;
    waitCount = 0;
    armed = false;
    hasPrevious = false;
}

void WaveScopeModel::pushSamples (const float* samples, int count, bool overrun, float density) noexcept
{
    intensity = density * kIntensity;
    // Samples were lost, so joining the new run to the old beam position would draw a false
    // stroke.
    if (overrun)
        abandonSweep();
    if (samples == nullptr || count <= 0)
        return;

    float loudest = 0.0f;
    for (int i = 0; i < count; ++i)
        if (std::isfinite (samples[i]))
            loudest = std::max (loudest, std::abs (samples[i]));
    if (loudest < kSilence)
    {
        abandonSweep();
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        const auto v = std::isfinite (samples[i]) ? samples[i] : 0.0f;

        if (sweepPosition < 0)
        {
            // Tested before arming: -0.01 arms, and a following 0.02 triggers. Noise that stays
            // above kArmLevel can't arm it.
            const bool trigger = armed && v >= 0.0f && previousSample < 0.0f;
            if (v < kArmLevel)
                armed = true;
            previousSample = v;

            if (! trigger && waitCount < kMaxWait)
            {
                ++waitCount;
                continue;
            }

            armed = false;
            // The triggering sample is drawn at position 0, with no line back from the previous
            // sweep's end.
            hasPrevious = false;
            waitCount = 0;
            sweepPosition = 0;
        }

        drawTo (beamX (sweepPosition), beamY (v));

        if (++sweepPosition >= kSweepLength)
            abandonSweep();
        previousSample = v;
    }
}

void WaveScopeModel::drawTo (float x, float y) noexcept
{
    auto& field = screen.primary;
    if (! hasPrevious)
    {
        field.deposit (x / kFieldW, y / kFieldH, intensity);
    }
    else
    {
        // A fast, steep stroke leaves less light per unit length, as a real beam does.
        const auto dx = x - previousX, dy = y - previousY;
        const auto steps = juce::jlimit (1, kMaxSteps, (int) std::ceil (std::sqrt (dx * dx + dy * dy) / kStepLength));
        // With 16 steps each deposit gets a quarter of the intensity, so the whole stroke gets
        // four times it, not sixteen.
        const auto energy = intensity / std::sqrt ((float) steps);
        if (std::isfinite (energy) && energy > 0.0f)
            for (int j = 1; j <= steps; ++j)
            {
                const auto t = (float) j / (float) steps;
                field.deposit ((previousX + t * dx) / kFieldW, (previousY + t * dy) / kFieldH, energy);
            }
    }

    previousX = x;
    previousY = y;
    hasPrevious = true;
}

bool WaveScopeModel::step (double dt) noexcept
{
    if (std::isfinite (dt) && dt > 0.0)
        screen.fade ((float) dt);

    if (screen.primary.isVisible())
    {
        wasDrawing = true;
        return true;
    }
    if (wasDrawing)
    {
        // Once more, so the faded trace is cleared from the glass.
        wasDrawing = false;
        return true;
    }
    return false;
}
} // namespace ui
