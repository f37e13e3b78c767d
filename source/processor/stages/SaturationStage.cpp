#include "processor/stages/SaturationStage.h"

#include <algorithm>

void SaturationStage::process (juce::AudioBuffer<float>& buffer, dsp::StageFrame& frame, const Call& call,
                               dsp::ScopeRing<1>& scope) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    auto* const* data = buffer.getArrayOfWritePointers();
    dsp::ScopeRing<1>::Writer rings (scope);

    drive.setTarget (call.drive);
    if (frame.enter (call.bypassed, false, numSamples) != dsp::StageFrame::Entry::process)
    {
        drive.skip (numSamples);
        // Left alone, the scope shows what passes through.
        if (numChannels > 0)
            for (int i = 0; i < numSamples; ++i)
                rings.push (data[0][i]);
        rings.publish();
        return;
    }

    float k = dsp::saturationDriveGain (drive.getTarget());
    float comp = dsp::saturationCompensation (k);
    const bool driveGlides = drive.isGliding();
    const bool symmetric = call.symmetric;
    const int smoothChannels = std::min (numChannels, kAntiAliasedChannels);

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = frame.nextMix();
        if (driveGlides)
        {
            k = dsp::saturationDriveGain (drive.next());
            comp = dsp::saturationCompensation (k);
        }

        for (int ch = 0; ch < smoothChannels; ++ch)
        {
            const float x = data[ch][i];
            const float y = channels[(size_t) ch].process (x, k, symmetric, comp, dcCoeff);
            data[ch][i] = x * (1.0f - m) + y * m;
        }

        // Any further channels get the plain curve: no history to keep for them.
        for (int ch = smoothChannels; ch < numChannels; ++ch)
        {
            const float x = data[ch][i];
            const float w = dsp::saturationCurve (k * x, symmetric) * comp;
            data[ch][i] = x * (1.0f - m) + w * m;
        }

        if (numChannels > 0)
            rings.push (data[0][i]);
    }

    rings.publish();
}
