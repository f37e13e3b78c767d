#pragma once

#include <array>

#include "dsp/OptoCell.h"
#include "processor/stages/StereoDetect.h"

// Optical cells and sidechain filters of the opto compressor.
struct OptoState
{
    // Cell 0 is linked or mid, cell 1 side.
    std::array<dsp::OptoCell, 2> cells;
    stages::SidechainFilters sidechainFilters;

    // The cells start again at rest; the filters are redesigned on the next call.
    void setRate (double processingRate) noexcept
    {
        for (auto& cell : cells)
            cell.setRate (processingRate);
        stages::clearSidechain (sidechainFilters);
    }
};
