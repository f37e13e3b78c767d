/*
 * Runs the five stages on a block in place, in the order a routing index decodes to. While that
 * order is steady, the whole block takes one pass. While it changes, the block is cut into
 * segments, each run in its own order and then scaled by a per-sample gain.
 */
#include "processor/PluginProcessor.h"

void DualCompProcessor::runChain (juce::AudioBuffer<float>& buffer, int routingIndex)
{
    for (int stage : dsp::decodeRouting (routingIndex))
    {
        switch (stage)
        {
            case kSaturationStage: processSaturation (buffer); break;
            case kFetStage:        processFETCompressor (buffer); break;
            case kOptoStage:       processOptoCompressor (buffer); break;
            case kPreWidthStage:   processPreWidth (buffer); break;
            case kPostWidthStage:  processPostWidth (buffer); break;
            default:               break;
        }
    }
}

void DualCompProcessor::runRouting (juce::AudioBuffer<float>& working)
{
    // Reading and clearing in one step keeps a request that arrives later for the next call.
    const bool snap = routingSnapRequested.exchange (false);

    const int lifted = liftedStage.load (std::memory_order_relaxed);
    for (int s = 0; s < kNumStages; ++s)
        stageFrames[(size_t) s].lift.lifting = (lifted == s);

    const int target = dsp::routingIndexFromRaw (valueOf (raw.routingState));
    if (snap)
        routing.jumpTo (target);
    routing.routingTarget = target;

    blockHadRoutingDip = false;
    const int numSamples = working.getNumSamples();

    // With too few gain entries for the block, a pending change lands at once, without segments or
    // a dip.
    if (numSamples > (int) routingGain.size())
    {
        if (! routing.isSteady())
            routing.jumpTo (target);
        runChain (working, routing.routingIndex);
        return;
    }

    if (routing.isSteady())
    {
        runChain (working, routing.routingIndex);
        return;
    }

    const int numChannels = working.getNumChannels();
    routing.walk (numSamples, routingGain.data(), [&] (int start, int length, int orderIndex)
    {
        // Samples in a segment count from zero, so this holds the segment's place in the block.
        keyOffset = start;
        juce::AudioBuffer<float> segment (working.getArrayOfWritePointers(), numChannels, start, length);
        runChain (segment, orderIndex);
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (segment.getWritePointer (ch), routingGain.data() + start, length);
    });
    keyOffset = 0;
    blockHadRoutingDip = true;
}
