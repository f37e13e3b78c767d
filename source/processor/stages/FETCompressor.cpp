/*
 * Runs the FET compressor stage on one block, in place. The control targets are set first, then
 * the stage frame decides whether the block is processed at all. If it is, the shared stereo body
 * calls back into the detectors sample by sample, and these step the gains held in the processor's
 * FET state, so reduction carries over from block to block.
 */
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
// The two FET detectors as the shared stereo body sees them; keeps the deepest
// reduction of the call for the meter.
struct FetDetectors
{
    std::array<float, 2>& gainDb;
    float slope;
    float attack;
    float release;
    float meterDb = 0.0f;

    void beginSample() noexcept {}

    float gainFor (int detector, float magnitude) noexcept
    {
        auto& g = gainDb[(size_t) detector];
        // At 4:1 a magnitude of 1.0 is 0 dB, 10 dB over the threshold, so the gain heads for -10 *
        // 0.75 = -7.5 dB.
        g = fet::detectorStep (g, magnitude, slope, attack, release);
        // Reduction is negative, so the minimum is the deepest: -3, -7, -5 leaves -7.
        meterDb = std::min (meterDb, g);
        return dsp::dbToGain (g);
    }

    // In the Mid and Side modes the unused detector is held open.
    void rest (int detector) noexcept { gainDb[(size_t) detector] = 0.0f; }
};
} // namespace

void DualCompProcessor::processFETCompressor (juce::AudioBuffer<float>& buffer)
{
    auto& frame = stageFrames[kFetStage];
    const bool listening = isOn (raw.fetScListen);
    fet.inputGainDb.setTarget (valueOf (raw.fetInput));
    fet.outputGainDb.setTarget (valueOf (raw.fetOutput));
    if (frame.enter (isOn (raw.fetBypass), listening, buffer.getNumSamples()) != dsp::StageFrame::Entry::process)
    {
        // Both glides move on by the block's length, so they keep time while the stage is out.
        fet.inputGainDb.skip (buffer.getNumSamples());
        fet.outputGainDb.skip (buffer.getNumSamples());
        fetGrMeter.exchange (0.0f);
        return;
    }

    const double fs = processingRate;
    const float inputGain = dsp::dbToGain (fet.inputGainDb.getTarget());
    const float outputGain = dsp::dbToGain (fet.outputGainDb.getTarget());

    FetDetectors detectors { fet.fetGainDb, fet::ratioSlope (valueOf (raw.fetRatio)),
                             (float) dsp::onePoleCoeff (fet::attackSeconds (valueOf (raw.fetAttack)), fs),
                             (float) dsp::onePoleCoeff (fet::releaseSeconds (valueOf (raw.fetRelease)), fs) };

    stages::designSidechain (fet.sidechainFilters, valueOf (raw.fetScHpf), fs);

    // The wet gain multiplies the undriven buffer sample, so the input gain has to be part of it
    // as well as driving the detectors.
    const stages::CompressorCall call { stages::stereoModeFor (valueOf (raw.fetStereo), buffer.getNumChannels()),
                                        listening,
                                        inputGain,
                                        outputGain * inputGain,
                                        &fet.inputGainDb,
                                        &fet.outputGainDb };
    // Without a key the detectors read the buffer being overwritten; this works because the body
    // reads sample i before writing it.
    const auto source = stages::detectorSource (buffer, isOn (raw.fetScExt), keyChannels, keyChannelCount, keyOffset);

    stages::runStereoCompressor (buffer, frame, source, fet.sidechainFilters, call, detectors);

    // A burst of invalid input must not leave the compressor stuck.
    for (auto& g : fet.fetGainDb)
        if (! std::isfinite (g))
            g = 0.0f;
    // The minimum ignores a NaN but would keep minus infinity, hence the check.
    fetGrMeter.exchange (std::isfinite (detectors.meterDb) ? detectors.meterDb : 0.0f);
}
