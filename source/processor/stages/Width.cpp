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
    const bool filterSide = stage.hpfOn;

    for (int i = 0; i < numSamples; ++i)
    {
        frame.lift.step();
        const float r = frame.enableRamp.getNextValue();
        if (widthGlides)
        {
            stage.setWidth (stage.width.next());
            sideGain = stage.sideGain;
            makeup = stage.makeup;
        }

        const float l = left[i];
        const float rt = right[i];
        float side = (l - rt) * 0.5f;
        if (filterSide)
            side = stage.filterSide (side);
        const float q = frame.lift.fraction();

        if (listen)
        {
            // The processed side alone on both channels; bypass does not silence it.
            left[i] = side * q + l * (1.0f - q);
            right[i] = side * q + rt * (1.0f - q);
        }
        else
        {
            const float m = q * r;
            const float mid = (l + rt) * 0.5f;
            left[i] = (mid + side * sideGain) * makeup * m + l * (1.0f - m);
            right[i] = (mid - side * sideGain) * makeup * m + rt * (1.0f - m);
        }

        rings.push (left[i], right[i]);
    }

    rings.publish();
}
