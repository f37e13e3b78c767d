/*
 * Saturates one block in place and blends it with the dry signal by the stage frame's mix. The
 * first two channels keep a history between blocks for anti-aliasing and DC removal, while further
 * ones are shaped sample by sample without memory. The scope is fed from the first channel whether
 * or not the stage processes, and published once per block.
 */
#include "processor/PluginProcessor.h"

#include "dsp/SaturationCurves.h"

void DualCompProcessor::processSaturation (juce::AudioBuffer<float>& buffer)
{
    auto& frame = stageFrames[kSaturationStage];
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    auto* const* data = buffer.getArrayOfWritePointers();
    dsp::ScopeRing<1>::Writer scope (satScope);

    saturation.drive.setTarget (valueOf (raw.drive));
    if (frame.enter (isOn (raw.satBypass), false, numSamples) != dsp::StageFrame::Entry::process)
    {
        saturation.drive.skip (numSamples);
        // Left alone, the scope shows what passes through.
        if (numChannels > 0)
            for (int i = 0; i < numSamples; ++i)
                scope.push (data[0][i]);
        scope.publish();
        return;
    }

    // These values serve the whole block when the drive is at rest; during a glide they are
    // replaced before their first use.
    float k = dsp::saturationDriveGain (saturation.drive.getTarget());
    float comp = dsp::saturationCompensation (k);
    const bool driveGlides = saturation.drive.isGliding();
    const bool symmetric = isOn (raw.satType);
    const float dcCoeff = saturation.dcCoeff;
    const int smoothChannels = std::min (numChannels, SaturationState::kAntiAliasedChannels);

    for (int i = 0; i < numSamples; ++i)
    {
        // Taken once per sample, outside the channel loops, so the channels share one mix value
        // and the fade's length doesn't depend on their number.
        const float m = frame.nextMix();
        if (driveGlides)
        {
            k = dsp::saturationDriveGain (saturation.drive.next());
            comp = dsp::saturationCompensation (k);
        }

        for (int ch = 0; ch < smoothChannels; ++ch)
        {
            const float x = data[ch][i];
            const float y = saturation.channels[(size_t) ch].process (x, k, symmetric, comp, dcCoeff);
            data[ch][i] = x * (1.0f - m) + y * m;
        }

        // Any further channels get the plain curve: no history to keep for them.
        for (int ch = smoothChannels; ch < numChannels; ++ch)
        {
            const float x = data[ch][i];
            // The plain curve expects an argument already multiplied by the drive, whereas the
            // channel's process takes sample and drive separately.
            const float w = dsp::saturationCurve (k * x, symmetric) * comp;
            data[ch][i] = x * (1.0f - m) + w * m;
        }

        if (numChannels > 0)
            scope.push (data[0][i]);
    }

    scope.publish();
}
