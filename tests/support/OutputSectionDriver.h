#pragma once

#include "support/EngineProbe.h"
#include "support/Render.h"

#include <functional>

namespace test
{
// Drives the output section of a prepared processor directly, block by block, on a
// working buffer at the processing rate. Between the dry copy and the output section a
// stand-in for the chain may change the signal as any stage would.
struct OutputSectionDriver
{
    DualCompProcessor& processor;
    EngineProbe probe { processor };
    int blockSize; // working samples per block
    juce::AudioBuffer<float> working { 2, blockSize };
    double phase = 0.0;

    OutputSectionDriver (DualCompProcessor& p, int workingBlock) : processor (p), blockSize (workingBlock) {}

    double rate() const { return processor.getProcessingRate(); }

    // A 1 kHz tone of the given amplitude, continued from block to block.
    void fillTone (float amplitude)
    {
        const double step = 2.0 * kPi * 1000.0 / rate();
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = (float) (amplitude * std::sin (phase + step * i));
            working.setSample (0, i, x);
            working.setSample (1, i, x);
        }
        phase = std::fmod (phase + step * blockSize, 2.0 * kPi);
    }

    // One block: the dry copy, the chain stand-in, then mix, match and output gain.
    void block (float amplitude, float chainGain = 1.0f, bool dip = false)
    {
        fillTone (amplitude);
        probe.measureInputAndCopyDry (working);
        working.applyGain (chainGain);
        probe.setBlockHadRoutingDip (dip);
        probe.finishOutputSection (working);
    }

    void run (double seconds, float amplitude, float chainGain = 1.0f, bool dip = false)
    {
        const int blocks = (int) std::ceil (seconds * rate() / blockSize);
        for (int b = 0; b < blocks; ++b)
            block (amplitude, chainGain, dip);
    }

    // Level of the last block's output against a tone's amplitude, in dB.
    double levelDb (float amplitude) const
    {
        return toDb (working.getRMSLevel (0, 0, blockSize) * std::sqrt (2.0) / amplitude);
    }
};
} // namespace test
