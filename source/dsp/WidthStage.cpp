#include "dsp/WidthStage.h"

#include <algorithm>

namespace dsp
{
void WidthStage::process (juce::AudioBuffer<float>& buffer, StageFrame& frame, const Call& call,
                          ScopeRing<2>& scope) noexcept
{
    const int numSamples = buffer.getNumSamples();
    width.setTarget (call.width);

    // Without a stereo pair there is no side to shape: only the lift fade moves on.
    if (buffer.getNumChannels() < 2)
    {
        frame.lift.advance (numSamples);
        width.skip (numSamples);
        return;
    }

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    ScopeRing<2>::Writer rings (scope);

    if (frame.enter (call.bypassed, call.listen, numSamples) != StageFrame::Entry::process)
    {
        // Out of circuit: the filter forgets, the imager shows what passes through.
        clearMemories();
        width.skip (numSamples);
        rings.pushAll (left, right, numSamples);
        rings.publish();
        return;
    }

    configure (call.monoBelowHz);
    float gain = sideGain;
    float level = makeup;
    const bool widthGlides = width.isGliding();

    // The side filter runs over a chunk on its own, so its recursion is all the loop waits
    // on; the matrix after it then streams.
    constexpr int kChunk = 256;
    float sides[kChunk];
    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int n = std::min (kChunk, numSamples - start);
        float* l = left + start;
        float* rt = right + start;
        for (int k = 0; k < n; ++k)
            sides[k] = (l[k] - rt[k]) * 0.5f;
        if (hpfOn)
            for (int k = 0; k < n; ++k)
                sides[k] = filterSide (sides[k]);

        if (! widthGlides && ! call.listen && frame.isSettledIn())
        {
            // The general mix below with m = 1, term for term.
            for (int k = 0; k < n; ++k)
            {
                const float mid = (l[k] + rt[k]) * 0.5f;
                const float dryL = l[k] * 0.0f;
                const float dryR = rt[k] * 0.0f;
                l[k] = (mid + sides[k] * gain) * level + dryL;
                rt[k] = (mid - sides[k] * gain) * level + dryR;
            }
            continue;
        }

        for (int k = 0; k < n; ++k)
        {
            frame.lift.step();
            const float r = frame.enableRamp.getNextValue();
            if (widthGlides)
            {
                setWidth (width.next());
                gain = sideGain;
                level = makeup;
            }

            const float side = sides[k];
            const float q = frame.lift.fraction();
            if (call.listen)
            {
                // The processed side alone on both channels; bypass does not silence it.
                const float dryL = l[k];
                l[k] = side * q + dryL * (1.0f - q);
                rt[k] = side * q + rt[k] * (1.0f - q);
            }
            else
            {
                const float m = q * r;
                const float mid = (l[k] + rt[k]) * 0.5f;
                const float dryL = l[k];
                l[k] = (mid + side * gain) * level * m + dryL * (1.0f - m);
                rt[k] = (mid - side * gain) * level * m + rt[k] * (1.0f - m);
            }
        }
    }

    // The imager sees what leaves the stage.
    rings.pushAll (left, right, numSamples);
    rings.publish();
}
} // namespace dsp
