#include "processor/stages/OptoStage.h"

#include <algorithm>
#include <cmath>

namespace
{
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

    template <typename Alongside>
    void gainsFor (int detector, const float* magnitudes, float* gains, int n, Alongside& alongside) noexcept
    {
        const float deepest =
            cells[(size_t) detector].processBlock (magnitudes, makeupDb, thresholdDb, gains, scratch, n, alongside);
        meterDb = std::min (meterDb, deepest);
    }
};
} // namespace

float OptoStage::process (juce::AudioBuffer<float>& buffer, dsp::StageFrame& frame, const Controls& controls,
                          const stages::Key& key) noexcept
{
    makeupDb.setTarget (controls.makeupDb);
    if (frame.enter (controls.bypassed, controls.listen, buffer.getNumSamples()) != dsp::StageFrame::Entry::process)
    {
        makeupDb.skip (buffer.getNumSamples());
        return 0.0f;
    }

    OptoDetectors detectors { cells, kThresholdAtFullPeak * controls.peakReduction / 100.0f, makeupDb };

    stages::designSidechain (sidechainFilters, controls.sidechainHz, rate);

    // No input gain into the cells and no wet gain: the make-up lives in the cell gain.
    const stages::CompressorCall call { stages::stereoModeFor (controls.stereo, buffer.getNumChannels()),
                                        controls.listen, 1.0f, 1.0f };
    const auto source = stages::detectorSource (buffer, controls.externalKey, key);

    stages::runStereoCompressorInBlocks (buffer, frame, source, sidechainFilters, call, detectors);

    for (auto& cell : cells)
        cell.clearIfNotFinite();
    return std::isfinite (detectors.meterDb) ? detectors.meterDb : 0.0f;
}
