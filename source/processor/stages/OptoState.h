#pragma once

#include <array>

#include "dsp/OptoCell.h"
#include "dsp/ParameterRamp.h"
#include "processor/stages/StereoDetect.h"

// Optical cells and sidechain filters of the opto compressor.
struct OptoState
{
    // Cell 0 is linked or mid, cell 1 side.
    std::array<dsp::OptoCell, 2> cells;
    stages::SidechainFilters sidechainFilters;
    dsp::ParameterRamp makeupDb; // OPTO_GAIN

    // The cells start again at rest; the filters are redesigned on the next call.
    void setRate (double processingRate) noexcept
    {
        for (auto& cell : cells)
            cell.setRate (processingRate);
        stages::clearSidechain (sidechainFilters);
        makeupDb.setRate (processingRate);
    }

    void startPlayback (float gainDb) noexcept { makeupDb.jumpTo (gainDb); }
};
