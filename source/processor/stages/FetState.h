#pragma once

// Detectors and sidechain filters of the FET compressor.
struct FetState
{
    void setRate (double /*processingRate*/) noexcept {}
    void startPlayback() noexcept {}
};
