/*
 * Runs one audio block through the whole signal path, in place in the host's buffer. Main and key
 * channels are cleaned, the main ones get the input gain, and both are upsampled; the chain, the
 * character stage and the output section then work directly on the oversampler's own memory. After
 * the alignment delay the signal is brought back to the host rate, crossed with the dry copy while
 * the oversampling factor changes, and limited.
 */
#include "processor/PluginProcessor.h"

#include <cmath>
#include <limits>

namespace
{
void zeroNonFinite (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        // |x| <= the largest float is false for infinities and NaN alike; written as a
        // select, the loop runs as vectors.
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            data[i] = std::abs (data[i]) <= std::numeric_limits<float>::max() ? data[i] : 0.0f;
    }
}

int enabledChannels (const juce::AudioProcessor::Bus* bus) noexcept
{
    return bus != nullptr && bus->isEnabled() ? bus->getNumberOfChannels() : 0;
}

// The input gain on every main channel, gliding sample by sample while the control moves.
void applyInputGain (juce::AudioBuffer<float>& buffer, int numChannels, dsp::ParameterRamp& gainDb) noexcept
{
    const int numSamples = buffer.getNumSamples();
    if (! gainDb.isGliding())
    {
        // A resting control needs just one decibel conversion for the block.
        const float g = dsp::dbToGainInDouble (gainDb.getTarget());
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), g, numSamples);
        return;
    }

    auto* const* data = buffer.getArrayOfWritePointers();
    for (int i = 0; i < numSamples; ++i)
    {
        // The ramp advances once per sample frame, outside the channel loop, so both channels get
        // the same gain and the glide keeps its length.
        const float g = dsp::dbToGainInDouble (gainDb.next());
        for (int ch = 0; ch < numChannels; ++ch)
            data[ch][i] *= g;
    }
}
} // namespace

void DualCompProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    // Comes before everything else, and covers the key channels too: a NaN that reached a
    // recursive filter would stay in its state for later blocks.
    zeroNonFinite (buffer);

    const int n = std::min (getMainBusNumInputChannels(), buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();
    if (n <= 0 || numSamples <= 0)
        return;

    const int keyBusChannels = getBusCount (true) >= 2 ? enabledChannels (getBus (true, 1)) : 0;
    const bool keyConnected = keyBusChannels > 0;
    sidechainConnected.store (keyConnected, std::memory_order_relaxed);

    // Must precede the first use of the oversamplers and of the dry buffer, which are sized for
    // preparedBlockSize.
    if (numSamples > preparedBlockSize)
        growBuffers (numSamples);

    inputGainDb.setTarget (valueOf (raw.input));
    applyInputGain (buffer, n, inputGainDb);

    const bool want4x = isOn (raw.osRender);
    if (osHandover.startBlock (want4x != osMode4x))
        switchOversampling (want4x);

    const auto osIndex = (size_t) (osMode4x ? 1 : 0);
    const int c = std::min (2, n);
    // The dry copy has to be taken here, after the input gain and before processSamplesDown
    // overwrites the buffer with the processed signal.
    keepAlignedDry (buffer, c);
    juce::dsp::AudioBlock<float> mainBlock (buffer.getArrayOfWritePointers(), (size_t) c, (size_t) numSamples);
    auto upsampled = upsamplerMain[osIndex]->processSamplesUp (mainBlock);

    // The working buffer only refers to the upsampled channels, so whatever the stages write is
    // what processSamplesDown later reads.
    float* workingChannels[2] { upsampled.getChannelPointer (0), c > 1 ? upsampled.getChannelPointer (1) : nullptr };
    const int workingSamples = (int) upsampled.getNumSamples();
    juce::AudioBuffer<float> working (workingChannels, c, workingSamples);

    keyChannelCount = 0;
    keyOffset = 0;
    // Key channels follow the main ones in the buffer. With stereo main and stereo key, 4 - 2
    // leaves 2, and the key starts at channel 2; with no channels left over the key count stays 0.
    const int keyChannelsAvailable = std::min (keyBusChannels, buffer.getNumChannels() - n);
    if (keyConnected && keyChannelsAvailable > 0)
    {
        const int k = std::min (2, keyChannelsAvailable);
        juce::dsp::AudioBlock<float> keyBlock (buffer.getArrayOfWritePointers() + n, (size_t) k, (size_t) numSamples);
        auto keyUp = upsamplerKey[osIndex]->processSamplesUp (keyBlock);
        for (int ch = 0; ch < k; ++ch)
            keyChannels[(size_t) ch] = keyUp.getChannelPointer ((size_t) ch);
        keyChannelCount = k;
    }

    outputSection.beforeChain (working, valueOf (raw.mix), isOn (raw.volMatch));
    runRouting (working);
    processCharacter (working);
    outputSection.afterChain (working, valueOf (raw.output), blockHadRoutingDip);

    // Runs at the oversampled rate, ahead of the downsampling, because the delay that evens out
    // the two factors is counted in oversampled samples.
    alignmentDelay.process (workingChannels, c, workingSamples);
    upsamplerMain[osIndex]->processSamplesDown (mainBlock);
    if (! osHandover.isSteady())
        crossToAlignedDry (buffer, c);

    const bool limiterOn = isOn (raw.limitOn);
    const float smallestGain = limiter.process (buffer.getArrayOfWritePointers(), std::min (c, limiterChannels),
                                                numSamples, limiterOn, valueOf (raw.limitCeil));
    // The floor of 0.0001 keeps the logarithm away from zero and limits the reading to -80 dB; a
    // limiter that is off reads 0.
    limiterGrMeter.exchange (limiterOn ? dsp::gainToDb (std::max (0.0001f, smallestGain)) : 0.0f);
}
