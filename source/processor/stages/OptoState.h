#pragma once

// Optical cells and sidechain filters of the opto compressor.
struct OptoState
{
    void setRate (double /*processingRate*/) noexcept {}
    void startPlayback() noexcept {}
};
