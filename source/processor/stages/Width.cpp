#include "processor/PluginProcessor.h"

void DualCompProcessor::processPreWidth (juce::AudioBuffer<float>& buffer)
{
    processWidth (buffer, preWidth, stageFrames[kPreWidthStage], valueOf (raw.width), valueOf (raw.preWidthHpf),
                  isOn (raw.preWidthBypass), isOn (raw.preWidthScListen), WidthScope { &preWidthScope });
}

void DualCompProcessor::processPostWidth (juce::AudioBuffer<float>& buffer)
{
    processWidth (buffer, postWidth, stageFrames[kPostWidthStage], valueOf (raw.finalWidth),
                  valueOf (raw.postWidthHpf), isOn (raw.postWidthBypass), isOn (raw.postWidthScListen),
                  WidthScope { &postWidthScope });
}

void DualCompProcessor::processWidth (juce::AudioBuffer<float>& buffer, dsp::WidthStage& stage,
                                      dsp::StageFrame& frame, float width, float monoBelowHz, bool bypassed,
                                      bool listen, WidthScope scope)
{
    const int numSamples = buffer.getNumSamples();
    stage.width.setTarget (width);

    // Without a stereo pair there is no side to shape: only the lift fade moves on.
    if (buffer.getNumChannels() < 2)
    {
        frame.lift.advance (numSamples);
        stage.width.skip (numSamples);
        return;
    }

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    dsp::ScopeRing<2>::Writer rings (*scope.rings);

    if (frame.enter (bypassed, listen, numSamples) != dsp::StageFrame::Entry::process)
    {
        // Out of circuit: the filter forgets, the imager shows what passes through.
        stage.clearMemories();
        stage.width.skip (numSamples);
        for (int i = 0; i < numSamples; ++i)
            rings.push (left[i], right[i]);
        rings.publish();
        return;
    }

    stage.configure (monoBelowHz);
    float sideGain = stage.sideGain;
    float makeup = stage.makeup;
    const bool widthGlides = stage.width.isGliding();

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
        if (stage.hpfOn)
            for (int k = 0; k < n; ++k)
                sides[k] = stage.filterSide (sides[k]);

        if (! widthGlides && ! listen && frame.isSettledIn())
        {
            // The general mix below with m = 1, term for term.
            for (int k = 0; k < n; ++k)
            {
                const float mid = (l[k] + rt[k]) * 0.5f;
                const float dryL = l[k] * 0.0f;
                const float dryR = rt[k] * 0.0f;
                l[k] = (mid + sides[k] * sideGain) * makeup + dryL;
                rt[k] = (mid - sides[k] * sideGain) * makeup + dryR;
            }
            for (int k = 0; k < n; ++k)
                rings.push (l[k], rt[k]);
            continue;
        }

        for (int k = 0; k < n; ++k)
        {
            frame.lift.step();
            const float r = frame.enableRamp.getNextValue();
            if (widthGlides)
            {
                stage.setWidth (stage.width.next());
                sideGain = stage.sideGain;
                makeup = stage.makeup;
            }

            const float side = sides[k];
            const float q = frame.lift.fraction();
            if (listen)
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
                l[k] = (mid + side * sideGain) * makeup * m + dryL * (1.0f - m);
                rt[k] = (mid - side * sideGain) * makeup * m + rt[k] * (1.0f - m);
            }
            rings.push (l[k], rt[k]);
        }
    }

    rings.publish();
}
