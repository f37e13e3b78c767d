#include "dsp/HalfBandOversampler.h"

namespace dsp
{
HalfBandOversampler::HalfBandOversampler (size_t numChannels, size_t factorExponent, bool isMaximumQuality)
{
    jassert (numChannels > 0 && factorExponent >= 1 && factorExponent <= 4);

    // The framework's design table: the first stage, nearest the host rate, has half the
    // transition width of the others; each stage rejects 10 dB less than the one before it
    // (8 dB at normal quality).
    stages.reserve (factorExponent);
    for (size_t n = 0; n < factorExponent; ++n)
    {
        const float widthUp = (isMaximumQuality ? 0.10f : 0.12f) * (n == 0 ? 0.5f : 1.0f);
        const float widthDown = (isMaximumQuality ? 0.12f : 0.15f) * (n == 0 ? 0.5f : 1.0f);
        const float rejectionUp = (isMaximumQuality ? -90.0f : -70.0f) + (isMaximumQuality ? 10.0f : 8.0f) * (float) n;
        const float rejectionDown =
            (isMaximumQuality ? -75.0f : -60.0f) + (isMaximumQuality ? 10.0f : 8.0f) * (float) n;
        stages.emplace_back (numChannels, widthUp, rejectionUp, widthDown, rejectionDown);
    }
}

void HalfBandOversampler::initProcessing (size_t maxSamplesBeforeOversampling)
{
    auto samples = maxSamplesBeforeOversampling;
    for (auto& stage : stages)
    {
        stage.initProcessing (samples);
        samples *= 2;
    }
    isReady = true;
}

void HalfBandOversampler::reset() noexcept
{
    if (isReady)
        for (auto& stage : stages)
            stage.reset();
}

float HalfBandOversampler::getLatencyInSamples() const noexcept
{
    // Each stage's latency counts at its own upper rate, summed in the framework's order.
    float latency = 0.0f;
    size_t order = 1;
    for (const auto& stage : stages)
    {
        order *= 2;
        latency += stage.getLatencyInSamples() / (float) order;
    }
    return latency;
}

juce::dsp::AudioBlock<float>
HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept
{
    if (! isReady)
        return {};

    const size_t channels = inputBlock.getNumChannels();
    stages.front().processSamplesUp (inputBlock);
    auto block = stages.front().getProcessedSamples (channels, 2 * inputBlock.getNumSamples());

    for (size_t n = 1; n < stages.size(); ++n)
    {
        stages[n].processSamplesUp (block);
        block = stages[n].getProcessedSamples (channels, 2 * block.getNumSamples());
    }
    return block;
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept
{
    if (! isReady)
        return;

    // From the highest rate down, each stage writing into the buffer of the one before it.
    const size_t channels = outputBlock.getNumChannels();
    size_t samples = outputBlock.getNumSamples() << (stages.size() - 1);
    for (size_t n = stages.size() - 1; n > 0; --n)
    {
        auto lower = stages[n - 1].getProcessedSamples (channels, samples);
        stages[n].processSamplesDown (lower);
        samples /= 2;
    }
    stages.front().processSamplesDown (outputBlock);
}
} // namespace dsp
