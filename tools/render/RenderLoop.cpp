/*
 * Feeds the input and an optional key through the processor in blocks and collects output of the
 * input's length. For each block it applies the changes that are due, fills the channels,
 * processes them in place, copies the wanted part out and calls afterBlock. The processor must
 * already be prepared for the request's block size.
 */
#include "RenderLoop.h"

#include <algorithm>

#include "processor/PluginProcessor.h"

namespace render
{
namespace
{
// Copies the part of source that overlaps [start, start + n) into the block; the rest
// of those channels is silence.
void fillChannels (juce::AudioBuffer<float>& block, int firstChannel, int numChannels,
                   const juce::AudioBuffer<float>* source, juce::int64 start, int n)
{
    for (int ch = 0; ch < numChannels; ++ch)
        block.clear (firstChannel + ch, 0, n);
    // Past the end of the source the cleared block simply stays silent, which also supplies the
    // tail that flushes out the latency.
    if (source == nullptr || start >= source->getNumSamples())
        return;

    const int available = (int) std::min<juce::int64> (n, source->getNumSamples() - start);
    // A source with fewer channels than the bus leaves the remaining ones silent.
    const int channels = std::min (numChannels, source->getNumChannels());
    for (int ch = 0; ch < channels; ++ch)
        block.copyFrom (firstChannel + ch, 0, *source, ch, (int) start, available);
}

int enabledChannels (const juce::AudioProcessor::Bus* bus)
{
    return bus != nullptr && bus->isEnabled() ? bus->getNumberOfChannels() : 0;
}
} // namespace

juce::int64 renderLength (const DualCompProcessor& processor, const RenderRequest& request)
{
    const juce::int64 length = request.input->getNumSamples();
    return request.compensateLatency ? length + processor.getLatencySamples() : length;
}

juce::AudioBuffer<float> renderBlocks (DualCompProcessor& processor, const RenderRequest& request)
{
    const auto& input = *request.input;
    const int length = input.getNumSamples();
    const int drop = request.compensateLatency ? processor.getLatencySamples() : 0;
    const juce::int64 total = renderLength (processor, request);

    const int mainIn = processor.getMainBusNumInputChannels();
    const int mainOut = processor.getMainBusNumOutputChannels();
    const int keyChannels = processor.getBusCount (true) > 1 ? enabledChannels (processor.getBus (true, 1)) : 0;
    // JUCE processes in place, so one buffer must hold all inputs or all outputs, whichever is
    // more: a stereo main bus with a mono key needs 3 channels.
    const int hostChannels = std::max (mainIn + keyChannels, mainOut);

    juce::AudioBuffer<float> output (mainOut, length);
    output.clear();
    juce::AudioBuffer<float> host (hostChannels, request.blockSize);
    juce::MidiBuffer midi;
    size_t nextChange = 0;

    for (juce::int64 start = 0; start < total; start += request.blockSize)
    {
        const int n = (int) std::min<juce::int64> (request.blockSize, total - start);

        // A change is never applied inside a block. With blocks of 512, one due at sample 600
        // waits for the block that starts at 1024.
        while (nextChange < request.changes.size() && request.changes[nextChange].firstSample <= start)
            applyChange (request.changes[nextChange++].change);

        // Shares host's memory, so a short last block reports its true length n without copying
        // samples.
        juce::AudioBuffer<float> block (host.getArrayOfWritePointers(), hostChannels, n);
        // Clears output-only channels as well, which would otherwise still hold the previous
        // block's output.
        fillChannels (block, 0, hostChannels, nullptr, 0, n);
        fillChannels (block, 0, mainIn, &input, start, n);
        if (keyChannels > 0)
            fillChannels (block, mainIn, keyChannels, request.key, start, n);

        processor.processBlock (block, midi);
        midi.clear();

        // Output sample i of the render is host sample i + drop.
        const juce::int64 from = std::max<juce::int64> (start, drop);
        // With 1000 samples, a drop of 100 and blocks of 512, the three blocks supply output
        // samples 0 to 411, 412 to 923 and 924 to 999. A block that lies wholly inside the latency
        // has to no greater than from and copies nothing.
        const juce::int64 to = std::min<juce::int64> (start + n, (juce::int64) length + drop);
        if (to > from)
            for (int ch = 0; ch < mainOut; ++ch)
                output.copyFrom (ch, (int) (from - drop), block, ch, (int) (from - start), (int) (to - from));

        if (request.afterBlock)
            request.afterBlock (start, n);
    }
    return output;
}
} // namespace render
