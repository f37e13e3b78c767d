/*
 * Finishes the processed signal with the dry/wet mix, the automatic volume match and the output
 * gain. startOutputSection puts the state at rest for a new playback. In each block
 * measureInputAndCopyDry must run before the audio is altered, because finishOutputSection relies
 * on the input power, the dry copy and the block flags it leaves in outputSection and drySignal.
 */
#include "processor/PluginProcessor.h"

#include <cmath>

#include "dsp/Decibels.h"

namespace
{
// Mean square over every channel and sample; float squares summed in double.
double meanSquare (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    double sum = 0.0;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* data = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            sum += (double) (data[i] * data[i]);
    }
    // The floor of 1 makes an empty buffer give 0 instead of dividing by zero.
    return sum / (double) std::max (1, numChannels * numSamples);
}

// 1 - exp(-samples / (seconds * rate)): how far a one-pole moves over a whole block.
float blockStep (int numSamples, float seconds, float rate) noexcept
{
    // With 4410 samples, 0.05 s and a rate of 88200 the exponent is −1, so the step is about 0.63.
    // It stays below 1 for any block length, so a follower cannot overshoot.
    return 1.0f - std::exp (-(float) numSamples / (seconds * rate));
}

// Wet × w + dry × (1 − w), the wet share following the mix control sample by sample.
void glideMix (juce::AudioBuffer<float>& working, const juce::AudioBuffer<float>& dry, dsp::ParameterRamp& mix) noexcept
{
    const int numChannels = working.getNumChannels();
    auto* const* wet = working.getArrayOfWritePointers();
    for (int k = 0; k < working.getNumSamples(); ++k)
    {
        // Advanced once per sample, outside the channel loop, so all channels share the same wet
        // share.
        const float w = mix.next() / 100.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            wet[ch][k] = wet[ch][k] * w + dry.getSample (ch, k) * (1.0f - w);
    }
}
} // namespace

void DualCompProcessor::startOutputSection()
{
    auto& out = outputSection;
    // Comes first, since the applied factor at the end is worked out from the match gain.
    out.resetMatch();
    out.volumeMatchWasOn = isOn (raw.volMatch);
    out.matchBlend = out.volumeMatchWasOn ? 1.0f : 0.0f;
    // Taken now so that the first block does not count as a change of sound.
    out.soundFingerprint = soundFingerprintOf (out.fingerprintSources);
    out.mix.jumpTo (valueOf (raw.mix));
    out.outputGainDb.jumpTo (valueOf (raw.output));
    out.matchFactorApplied = 1.0f + (out.matchGain - 1.0f) * out.matchBlend;
}

void DualCompProcessor::measureInputAndCopyDry (juce::AudioBuffer<float>& working)
{
    auto& out = outputSection;
    out.mix.setTarget (valueOf (raw.mix));
    // A glide towards 100 still needs the dry signal until it arrives. finishOutputSection tests
    // the ramp again, so the mix must not be retargeted in between.
    out.blockNeedsDry = out.mix.isGliding() || out.mix.getTarget() < 100.0f;
    out.blockVolumeMatch = isOn (raw.volMatch);

    // Measuring goes on after the switch is turned off, until the match has practically faded out.
    out.blockMeasured = out.blockVolumeMatch || out.matchBlend > 0.0001f;
    out.blockInputPower = out.blockMeasured ? meanSquare (working) : 0.0;

    if (out.blockNeedsDry)
        for (int ch = 0; ch < working.getNumChannels(); ++ch)
            drySignal.copyFrom (ch, 0, working, ch, 0, working.getNumSamples());
}

void DualCompProcessor::finishOutputSection (juce::AudioBuffer<float>& working)
{
    auto& out = outputSection;
    const int numChannels = working.getNumChannels();
    const int numSamples = working.getNumSamples();

    if (out.mix.isGliding())
    {
        glideMix (working, drySignal, out.mix);
    }
    else if (out.mix.getTarget() < 100.0f)
    {
        // A mix of 30 scales the processed signal by 0.3 and adds the dry signal at 0.7. At a
        // settled 100 neither branch runs.
        const float wet = out.mix.getTarget() / 100.0f;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* data = working.getWritePointer (ch);
            juce::FloatVectorOperations::multiply (data, wet, numSamples);
            juce::FloatVectorOperations::addWithMultiply (data, drySignal.getReadPointer (ch), 1.0f - wet, numSamples);
        }
    }

    // Only the change from off to on starts the match afresh.
    if (out.blockVolumeMatch && ! out.volumeMatchWasOn)
        out.resetMatch();
    out.volumeMatchWasOn = out.blockVolumeMatch;

    // Any change of sound means a new level to match; the gain learns on from where it is.
    const double fingerprint = soundFingerprintOf (out.fingerprintSources);
    if (! (fingerprint == out.soundFingerprint))
    {
        out.soundFingerprint = fingerprint;
        out.restartLearning();
    }

    if (out.blockMeasured)
    {
        const float msIn = (float) out.blockInputPower;
        // Measured after the mix but before the output gain, so the match does not work against
        // the output control.
        const float msOut = (float) meanSquare (working);
        // Both powers move by the same step, which keeps their ratio comparable.
        const float follow = blockStep (numSamples, 0.4f, out.matchRate);
        out.matchInPower += follow * (msIn - out.matchInPower);
        out.matchOutPower += follow * (msOut - out.matchOutPower);

        // A dip block or near-silence says nothing about the level the chain adds.
        const float floor = OutputState::kSilencePower;
        if (! blockHadRoutingDip && out.matchLearnLeft > 0.0f && msIn > floor && msOut > floor
            && out.matchInPower > floor && out.matchOutPower > floor)
        {
            // The square root turns a power ratio into a gain: 0.04 in and 0.16 out give 0.5,
            // before the limits apply.
            const float target = std::clamp (std::sqrt (out.matchInPower / out.matchOutPower),
                                             OutputState::kMinMatchGain, OutputState::kMaxMatchGain);
            out.matchGain += (target - out.matchGain) * blockStep (numSamples, 0.3f, out.matchRate);
            // Counted in samples; once used up, the gain holds its value.
            out.matchLearnLeft -= (float) numSamples;
        }
    }

    const float blendTarget = out.blockVolumeMatch ? 1.0f : 0.0f;
    // After switching off, the blend needs about 0.46 s to fall from 1 to 0.0001.
    out.matchBlend += (blendTarget - out.matchBlend) * blockStep (numSamples, 0.05f, (float) processingRate);

    // The output control glides in fixed time; the volume match's share glides linearly
    // across the block from where the last one ended.
    out.outputGainDb.setTarget (valueOf (raw.output));
    // A match gain of 0.5 at half blend gives a factor of 0.75.
    const float match = 1.0f + (out.matchGain - 1.0f) * out.matchBlend;
    const float matchStart = out.matchFactorApplied;
    // With nothing moving, one gain serves the whole block.
    if (! out.outputGainDb.isGliding() && match == matchStart)
    {
        const float target = dsp::dbToGainInDouble (out.outputGainDb.getTarget()) * match;
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (working.getWritePointer (ch), target, numSamples);
    }
    else
    {
        // From 1.0 to 0.8 over four samples the step is −0.05, giving 1.0, 0.95, 0.9 and 0.85; the
        // next block then starts at 0.8, without a jump.
        const float matchStep = (match - matchStart) / (float) numSamples;
        auto* const* data = working.getArrayOfWritePointers();
        for (int k = 0; k < numSamples; ++k)
        {
            const float g = dsp::dbToGainInDouble (out.outputGainDb.next()) * (matchStart + (float) k * matchStep);
            for (int ch = 0; ch < numChannels; ++ch)
                data[ch][k] *= g;
        }
    }
    out.matchFactorApplied = match;
}
