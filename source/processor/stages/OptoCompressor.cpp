#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
// "Peak Reduction" lowers the threshold from 0 dBFS at 0 to −40 dBFS at 100.
constexpr float kThresholdAtFullPeak = -40.0f;

// The two cells as the shared stereo body sees them, a chunk at a time; keeps the deepest
// reduction of the call for the meter.
struct OptoDetectors
{
    // The chunk buffers are filled before they are read; nothing to clear per call.
    OptoDetectors (std::array<dsp::OptoCell, 2>& c, float threshold, dsp::ParameterRamp& makeup) noexcept
        : cells (c), thresholdDb (threshold), makeupRamp (makeup)
    {
    }

    std::array<dsp::OptoCell, 2>& cells;
    float thresholdDb;
    dsp::ParameterRamp& makeupRamp;
    float meterDb = 0.0f;
    float makeupDb[stages::kDetectorChunk];
    float scratch[stages::kDetectorChunk];

    void beginChunk (int n) noexcept
    {
        if (makeupRamp.isGliding())
            for (int i = 0; i < n; ++i)
                makeupDb[i] = makeupRamp.next();
        else
            std::fill_n (makeupDb, n, makeupRamp.getTarget());
    }

    void gainsFor (int detector, const float* magnitudes, float* gains, int n) noexcept
    {
        const float deepest =
            cells[(size_t) detector].processBlock (magnitudes, makeupDb, thresholdDb, gains, scratch, n);
        meterDb = std::min (meterDb, deepest);
    }
};
} // namespace

void DualCompProcessor::processOptoCompressor (juce::AudioBuffer<float>& buffer)
{
    auto& frame = stageFrames[kOptoStage];
    const bool listening = isOn (raw.scListen);
    opto.makeupDb.setTarget (valueOf (raw.optoGain));
    if (frame.enter (isOn (raw.optoBypass), listening, buffer.getNumSamples()) != dsp::StageFrame::Entry::process)
    {
        opto.makeupDb.skip (buffer.getNumSamples());
        optoGrMeter.exchange (0.0f);
        return;
    }

    OptoDetectors detectors { opto.cells, kThresholdAtFullPeak * valueOf (raw.optoPeak) / 100.0f, opto.makeupDb };

    stages::designSidechain (opto.sidechainFilters, valueOf (raw.scHpf), processingRate);

    // No input gain into the cells and no wet gain: the make-up lives in the cell gain.
    const stages::CompressorCall call { stages::stereoModeFor (valueOf (raw.optoStereo), buffer.getNumChannels()),
                                        listening, 1.0f, 1.0f };
    const auto source = stages::detectorSource (buffer, isOn (raw.optoScExt), keyChannels, keyChannelCount, keyOffset);

    stages::runStereoCompressorInBlocks (buffer, frame, source, opto.sidechainFilters, call, detectors);

    for (auto& cell : opto.cells)
        cell.clearIfNotFinite();
    optoGrMeter.exchange (std::isfinite (detectors.meterDb) ? detectors.meterDb : 0.0f);
}
