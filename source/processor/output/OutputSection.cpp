/*
 * Finishes a processed block in two calls that must bracket the chain on the same buffer:
 * beforeChain() measures the input and, where the mix needs it, copies the dry signal, and
 * afterChain() mixes, learns the matching gain and applies the output gain. The block fields carry
 * the first call's decisions to the second. Learning runs on the mixed signal ahead of the output
 * gain, so the output control never feeds back into the match. startPlayback() sets the state both
 * calls continue from.
 */
#include "processor/output/OutputSection.h"

#include <algorithm>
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
    // The divisor of at least 1 makes an empty buffer yield 0 instead of 0 / 0.
    return sum / (double) std::max (1, numChannels * numSamples);
}

// 1 - exp(-samples / (seconds * rate)): how far a one-pole moves over a whole block.
float blockStep (int numSamples, float seconds, float rate) noexcept
{
    // At 88200 Hz, 882 samples against 0.05 s give 1 - exp(-0.2), about 0.18. Two half blocks move
    // as far as one whole block, so the speed does not depend on the block size.
    return 1.0f - std::exp (-(float) numSamples / (seconds * rate));
}

// Wet × w + dry × (1 − w), the wet share following the mix control sample by sample.
void glideMix (juce::AudioBuffer<float>& working, const juce::AudioBuffer<float>& dry, dsp::ParameterRamp& mix) noexcept
{
    const int numChannels = working.getNumChannels();
    auto* const* wet = working.getArrayOfWritePointers();
    for (int k = 0; k < working.getNumSamples(); ++k)
    {
        // Taken once per sample, outside the channel loop: the channels share one weight and the
        // ramp advances by exactly the block's length.
        const float w = mix.next() / 100.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            wet[ch][k] = wet[ch][k] * w + dry.getSample (ch, k) * (1.0f - w);
    }
}
} // namespace

void OutputSection::startPlayback (bool volumeMatchOn, float mixPercent, float outputDb) noexcept
{
    resetMatch();
    volumeMatchWasOn = volumeMatchOn;
    matchBlend = volumeMatchWasOn ? 1.0f : 0.0f;
    soundFingerprint = soundFingerprintOf (fingerprintSources);
    mix.jumpTo (mixPercent);
    outputGainDb.jumpTo (outputDb);
    // No glide is left over from earlier playback: with the gain just reset to 1 this is 1 at
    // either blend.
    matchFactorApplied = 1.0f + (matchGain - 1.0f) * matchBlend;
}

void OutputSection::beforeChain (const juce::AudioBuffer<float>& working, float mixPercent, bool volumeMatchOn) noexcept
{
    mix.setTarget (mixPercent);
    // A mix gliding towards 100 % still needs the dry copy until it arrives.
    blockNeedsDry = mix.isGliding() || mix.getTarget() < 100.0f;
    blockVolumeMatch = volumeMatchOn;

    // Measuring goes on after switch-off until the blend has all but faded, as the learnt gain is
    // still heard.
    blockMeasured = blockVolumeMatch || matchBlend > 0.0001f;
    blockInputPower = blockMeasured ? meanSquare (working) : 0.0;

    if (blockNeedsDry)
        for (int ch = 0; ch < working.getNumChannels(); ++ch)
            drySignal.copyFrom (ch, 0, working, ch, 0, working.getNumSamples());
}

void OutputSection::afterChain (juce::AudioBuffer<float>& working, float outputDb, bool blockHadRoutingDip) noexcept
{
    const int numChannels = working.getNumChannels();
    const int numSamples = working.getNumSamples();

    // Settled at 100 % neither branch runs, which matches beforeChain() having skipped the copy.
    if (mix.isGliding())
    {
        glideMix (working, drySignal, mix);
    }
    else if (mix.getTarget() < 100.0f)
    {
        const float wet = mix.getTarget() / 100.0f;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* data = working.getWritePointer (ch);
            juce::FloatVectorOperations::multiply (data, wet, numSamples);
            juce::FloatVectorOperations::addWithMultiply (data, drySignal.getReadPointer (ch), 1.0f - wet, numSamples);
        }
    }

    // Switching on starts from unity; matchFactorApplied stays, so the gain still glides from what
    // was last heard.
    if (blockVolumeMatch && ! volumeMatchWasOn)
        resetMatch();
    volumeMatchWasOn = blockVolumeMatch;

    // Any change of sound means a new level to match; the gain learns on from where it is.
    const double fingerprint = soundFingerprintOf (fingerprintSources);
    if (! (fingerprint == soundFingerprint))
    {
        soundFingerprint = fingerprint;
        restartLearning();
    }

    if (blockMeasured)
    {
        const float msIn = (float) blockInputPower;
        const float msOut = (float) meanSquare (working);
        // Both averages keep following after learning has ended, so a restart finds current
        // levels.
        const float follow = blockStep (numSamples, 0.4f, matchRate);
        matchInPower += follow * (msIn - matchInPower);
        matchOutPower += follow * (msOut - matchOutPower);

        // A dip block or near-silence says nothing about the level the chain adds.
        const float floor = kSilencePower;
        if (! blockHadRoutingDip && matchLearnLeft > 0.0f && msIn > floor && msOut > floor && matchInPower > floor
            && matchOutPower > floor)
        {
            // The powers are mean squares, hence the root: 0.01 in and 0.04 out give a gain of
            // 0.5. The floor checks above keep the divisor over zero.
            const float target = std::clamp (std::sqrt (matchInPower / matchOutPower), kMinMatchGain, kMaxMatchGain);
            matchGain += (target - matchGain) * blockStep (numSamples, 0.3f, matchRate);
            // Only blocks that taught something use up the time; silence and dips pause it.
            matchLearnLeft -= (float) numSamples;
        }
    }

    const float blendTarget = blockVolumeMatch ? 1.0f : 0.0f;
    matchBlend += (blendTarget - matchBlend) * blockStep (numSamples, 0.05f, matchRate);

    // The output control glides in fixed time; the volume match's share glides linearly
    // across the block from where the last one ended.
    outputGainDb.setTarget (outputDb);
    // The blend scales the distance from unity: a gain of 0.5 at half blend gives 0.75.
    const float match = 1.0f + (matchGain - 1.0f) * matchBlend;
    const float matchStart = matchFactorApplied;
    if (! outputGainDb.isGliding() && match == matchStart)
    {
        const float target = dsp::dbToGainInDouble (outputGainDb.getTarget()) * match;
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (working.getWritePointer (ch), target, numSamples);
    }
    else
    {
        const float matchStep = (match - matchStart) / (float) numSamples;
        auto* const* data = working.getArrayOfWritePointers();
        for (int k = 0; k < numSamples; ++k)
        {
            // The last sample stops one step short of the new factor, where the next block begins:
            // from 1.0 to 0.8 over four samples runs 1.0, 0.95, 0.9, 0.85.
            const float g = dsp::dbToGainInDouble (outputGainDb.next()) * (matchStart + (float) k * matchStep);
            for (int ch = 0; ch < numChannels; ++ch)
                data[ch][k] *= g;
        }
    }
    matchFactorApplied = match;
}
