/*
 * Doubles or halves the sample rate of a block with a half-band FIR, one filter for each
 * direction. On the way up, the doubled input is appended to a history line and interpolated into
 * the buffer; on the way down, that same buffer is split into even and odd phases and decimated
 * into the caller's block. Whatever was written to the buffer in between, by the caller or by a
 * higher stage, is what gets downsampled. The line sizes follow from the filters designed in the
 * constructor, and initProcessing must run before any audio.
 */
#include "dsp/HalfBandStage.h"

#include <cstring>

namespace dsp
{
namespace
{
// Keeps the last `history` samples of a line that has just had n appended, for the next block.
void keepHistory (float* line, size_t n, size_t history) noexcept
{
    // The ranges overlap when the block is shorter than the history, so memcpy would not do: with
    // n = 4 and history = 11, samples 4 to 14 move to 0 to 10.
    std::memmove (line, line + n, history * sizeof (float));
}
} // namespace

HalfBandStage::Filter HalfBandStage::design (float transitionWidth, float stopbandDb)
{
    const auto coefficients =
        juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDb);
    const float* raw = coefficients->getRawCoefficients();
    // A filter of order N has N + 1 taps. For 7 taps the centre is 3 and the loop below keeps taps
    // 0 and 2; taps 4 and 6 mirror them and are left to the folded sum.
    const size_t length = coefficients->getFilterOrder() + 1;
    const size_t centre = length / 2;
    jassert (length % 4 == 3); // odd taps left of an odd centre are all zero

    Filter filter;
    filter.order = coefficients->getFilterOrder();
    for (size_t k = 0; k < centre; k += 2)
        filter.taps.push_back (raw[k]);
    filter.centre = raw[centre];
    return filter;
}

// A linear-phase FIR delays by half its order, so orders 6 and 10 give 3 + 5 = 8 upper-rate
// samples. The latency member is declared after both filters and so is initialised from finished
// designs.
HalfBandStage::HalfBandStage (size_t channels, float transitionUp, float stopbandUpDb, float transitionDown,
                              float stopbandDownDb)
    : numChannels (channels),
      up (design (transitionUp, stopbandUpDb)),
      down (design (transitionDown, stopbandDownDb)),
      latency ((float) (up.order + down.order) * 0.5f)
{
}

void HalfBandStage::initProcessing (size_t maxInputSamples)
{
    const int channels = (int) numChannels;
    const auto block = maxInputSamples;
    buffer.setSize (channels, (int) (2 * block), false, false, true);
    upLines.setSize (channels, (int) (up.folded().span() + block), false, false, true);
    evenLines.setSize (channels, (int) (down.folded().span() + block), false, false, true);
    oddLines.setSize (channels, (int) (down.taps.size() + block), false, false, true);
    // setSize was told neither to keep nor to clear the contents, so the histories must be zeroed
    // here before the first block reads them.
    reset();
}

void HalfBandStage::reset() noexcept
{
    buffer.clear();
    upLines.clear();
    evenLines.clear();
    oddLines.clear();
}

void HalfBandStage::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    jassert (input.getNumChannels() <= numChannels);
    jassert (2 * input.getNumSamples() <= (size_t) buffer.getNumSamples());

    const auto filter = up.folded();
    const size_t history = filter.span();
    const size_t n = input.getNumSamples();

    for (size_t ch = 0; ch < input.getNumChannels(); ++ch)
    {
        const float* samples = input.getChannelPointer (ch);
        float* line = upLines.getWritePointer ((int) ch);

        // Doubled, as the framework does: the zeros stuffed between samples halve the level.
        for (size_t i = 0; i < n; ++i)
            line[history + i] = 2 * samples[i];

        // The line now holds span + n samples, as the kernel requires. The tail may be moved only
        // afterwards, since that overwrites the start of the line.
        halfBandInterpolate (line, buffer.getWritePointer ((int) ch), n, filter);
        keepHistory (line, n, history);
    }
}

void HalfBandStage::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    jassert (output.getNumChannels() <= numChannels);
    jassert (2 * output.getNumSamples() <= (size_t) buffer.getNumSamples());

    const auto filter = down.folded();
    const size_t evenHistory = filter.span();
    const size_t oddHistory = filter.numTaps; // the centre tap sits that many samples back
    const size_t n = output.getNumSamples();

    for (size_t ch = 0; ch < output.getNumChannels(); ++ch)
    {
        float* even = evenLines.getWritePointer ((int) ch);
        float* odd = oddLines.getWritePointer ((int) ch);

        // Each phase lands behind its own history. With numTaps = 2, output i then sums even
        // samples i - 3 to i and takes odd sample i - 2, the one under the centre tap.
        splitPhases (buffer.getReadPointer ((int) ch), even + evenHistory, odd + oddHistory, n);
        halfBandDecimate (even, odd, output.getChannelPointer (ch), n, filter);
        keepHistory (even, n, evenHistory);
        keepHistory (odd, n, oddHistory);
    }
}

juce::dsp::AudioBlock<float> HalfBandStage::getProcessedSamples (size_t channels, size_t numSamples) noexcept
{
    // This is a view of the buffer, not a copy: writing through it changes what processSamplesDown
    // reads, and a later initProcessing may leave it dangling.
    return juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, channels).getSubBlock (0, numSamples);
}
} // namespace dsp
