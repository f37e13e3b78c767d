#pragma once

#include <algorithm>
#include <cmath>

#include "dsp/Biquad.h"
#include "dsp/ParameterRamp.h"
#include "dsp/ScopeRing.h"
#include "dsp/StageFrame.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace dsp
{
// Side multiplier of the width control -100…100: 0 is mono, 1 unchanged, 4 at the top.
inline float widthSideGain (float width) noexcept
{
    const float w = std::clamp (width, -100.0f, 100.0f);
    return w >= 0.0f ? 1.0f + 3.0f * w / 100.0f : 1.0f + w / 100.0f;
}

// Keeps the total power of a signal whose side carries a tenth of the mid's power.
inline float widthMakeup (float sideGain) noexcept
{
    return sideGain > 1.0f ? std::sqrt (1.1f / (0.1f * sideGain * sideGain + 1.0f)) : 1.0f;
}

// Mid/side width with a mono-below high-pass on the side: a fourth-order Butterworth
// made of two sections, so the low end turns mono while the mid is never filtered.
struct WidthStage
{
    static constexpr double kSection1Q = 0.5411961;
    static constexpr double kSection2Q = 1.30656296;
    static constexpr float kMonoBelowOffAt = 20.5f; // the control's lowest setting means off

    Biquad section1;
    Biquad section2;
    double rate = 44100.0;
    float sideGain = 1.0f;
    float makeup = 1.0f;
    bool hpfOn = false;
    ParameterRamp width; // -100 … 100

    // A new rate starts from clean memories and forces a redesign on the next call.
    void prepare (double processingRate) noexcept
    {
        rate = processingRate;
        width.setRate (processingRate);
        clearMemories();
        hpfOn = false;
    }

    void clearMemories() noexcept
    {
        section1.clearMemories();
        section2.clearMemories();
    }

    void startPlayback (float widthValue) noexcept { width.jumpTo (widthValue); }

    // Side gain and make-up for a width setting.
    void setWidth (float widthValue) noexcept
    {
        sideGain = widthSideGain (widthValue);
        makeup = widthMakeup (sideGain);
    }

    // The per-call constants, at the width's target; switching the filter in or out
    // starts it from silence.
    void configure (float monoBelowHz) noexcept
    {
        setWidth (width.getTarget());

        const bool wantFilter = monoBelowHz > kMonoBelowOffAt;
        if (wantFilter != hpfOn)
            clearMemories();
        hpfOn = wantFilter;

        if (hpfOn)
        {
            section1.setHighPass (monoBelowHz, rate, kSection1Q);
            section2.setHighPass (monoBelowHz, rate, kSection2Q);
        }
    }

    // One call's controls.
    struct Call
    {
        float width = 0.0f; // -100 … 100
        float monoBelowHz = 0.0f;
        bool bypassed = false;
        bool listen = false; // the filtered side alone
    };

    // The stage on a working buffer inside its frame; the imager's ring sees what leaves.
    void process (juce::AudioBuffer<float>& buffer, StageFrame& frame, const Call& call, ScopeRing<2>& scope) noexcept;

    float filterSide (float side) noexcept
    {
        const float first = (float) section1.process ((double) side);
        return (float) section2.process ((double) first);
    }
};
} // namespace dsp
