#pragma once

#include <array>

#include "dsp/OptoCell.h"
#include "dsp/ParameterRamp.h"
#include "processor/stages/StereoDetect.h"

// The opto compressor on the working buffer: two optical cells, their sidechain filters
// and the gliding make-up, inside the stage frame the processor hands in.
struct OptoStage
{
    // "Peak Reduction" lowers the threshold from 0 dBFS at 0 to −40 dBFS at 100.
    static constexpr float kThresholdAtFullPeak = -40.0f;

    // One call's controls, in their own units.
    struct Controls
    {
        float peakReduction = 0.0f; // 0 … 100
        float makeupDb = 0.0f;
        float sidechainHz = 20.0f;
        float stereo = 0.0f; // choice index
        bool bypassed = false;
        bool listen = false;
        bool externalKey = false;
    };

    // Cell 0 is linked or mid, cell 1 side.
    std::array<dsp::OptoCell, 2> cells;
    stages::SidechainFilters sidechainFilters;
    double rate = 88200.0;
    dsp::ParameterRamp makeupDb; // OPTO_GAIN

    // The cells start again at rest; the filters are redesigned on the next call.
    void prepare (double processingRate) noexcept
    {
        rate = processingRate;
        for (auto& cell : cells)
            cell.setRate (processingRate);
        stages::clearSidechain (sidechainFilters);
        makeupDb.setRate (processingRate);
    }

    void startPlayback (float gainDb) noexcept { makeupDb.jumpTo (gainDb); }

    // The stage on a working buffer inside its frame; returns the call's gain reduction
    // for the meter (dB, at most 0; 0 when the stage is out or listening).
    float process (juce::AudioBuffer<float>& buffer, dsp::StageFrame& frame, const Controls& controls,
                   const stages::Key& key) noexcept;
};
