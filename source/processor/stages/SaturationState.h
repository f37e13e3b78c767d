#pragma once

// Memories of the saturation stage.
struct SaturationState
{
    void setRate (double /*processingRate*/) noexcept {}
    void startPlayback() noexcept {}
};
