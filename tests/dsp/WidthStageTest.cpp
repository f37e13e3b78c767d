/*
 * Measures the gain a width stage applies to mid and side by running known tones through it and
 * comparing energy before and after. Each case builds a fresh rig, so no filter or smoothing state
 * carries over from the previous one. The rig must be prepared and started before its single
 * process call, which overwrites the buffer in place.
 */
#include "dsp/WidthStage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kRate = 96000.0;
constexpr double kPi = 3.14159265358979323846;

struct WidthRig
{
    dsp::WidthStage stage;
    dsp::StageFrame frame;
    dsp::ScopeRing<2> rings;

    explicit WidthRig (float width)
    {
        stage.prepare (kRate);
        frame.setRate (kRate);
        frame.startAt (false);
        stage.startPlayback (width);
    }
};

// A stereo test signal: mid and side tones of their own frequencies.
juce::AudioBuffer<float> midSide (int numSamples, double midHz, double sideHz)
{
    juce::AudioBuffer<float> b (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const float mid = 0.5f * (float) std::sin (2.0 * kPi * midHz * i / kRate);
        const float side = 0.25f * (float) std::sin (2.0 * kPi * sideHz * i / kRate);
        // Left minus right leaves twice the side and left plus right twice the mid, which the test
        // halves to get each back. Peaks stay within 0.75.
        b.setSample (0, i, mid + side);
        b.setSample (1, i, mid - side);
    }
    return b;
}
} // namespace

// Built without a processor: the side scales by the width law, the mid only by the make-up,
// and a mono-below at 200 Hz takes a 50 Hz side out while a 2 kHz side stays.
TEST (WidthStage, ScalesTheSideAndMonosTheLowEndOnItsOwn)
{
    struct Case
    {
        float width;
        float monoBelowHz;
        double sideHz;
        float expectedSideGain;
    };
    // The make-up acts on both mid and side, so the widened side is expected at the product of the
    // two gains.
    const float wide = dsp::widthSideGain (60.0f) * dsp::widthMakeup (dsp::widthSideGain (60.0f));
    for (const auto& c : { Case { 60.0f, 20.0f, 2000.0, wide }, Case { -100.0f, 20.0f, 2000.0, 0.0f },
                           Case { 0.0f, 200.0f, 50.0, 0.0f }, Case { 0.0f, 200.0f, 2000.0, 1.0f } })
    {
        SCOPED_TRACE (c.width);
        WidthRig rig (c.width);
        auto buffer = midSide (96000, 1000.0, c.sideHz);
        const auto input = buffer;
        rig.stage.process (buffer, rig.frame, { c.width, c.monoBelowHz, false, false }, rig.rings);

        double sideIn = 0.0, sideOut = 0.0, midIn = 0.0, midOut = 0.0;
        // Skips the first half second so start-up transients don't count. The remaining 48000
        // samples hold whole cycles of every tone, 25 of them at 50 Hz.
        for (int i = 48000; i < 96000; ++i)
        {
            const auto side = [i] (const juce::AudioBuffer<float>& b)
            { return 0.5 * (b.getSample (0, i) - b.getSample (1, i)); };
            const auto mid = [i] (const juce::AudioBuffer<float>& b)
            { return 0.5 * (b.getSample (0, i) + b.getSample (1, i)); };
            sideIn += side (input) * side (input);
            sideOut += side (buffer) * side (buffer);
            midIn += mid (input) * mid (input);
            midOut += mid (buffer) * mid (buffer);
        }
        const float makeup = dsp::widthMakeup (dsp::widthSideGain (c.width));
        // The root of an energy ratio is a gain magnitude: a quarter of the energy reads as 0.5,
        // and a polarity flip would go unnoticed.
        EXPECT_NEAR (std::sqrt (midOut / midIn), makeup, 1e-4);
        // One percent of zero would demand exact silence, so the zero cases get an absolute 0.01.
        EXPECT_NEAR (std::sqrt (sideOut / sideIn), c.expectedSideGain,
                     c.expectedSideGain == 0.0f ? 0.01 : 0.01 * c.expectedSideGain);
    }
}
