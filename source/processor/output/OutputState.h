#pragma once

// Volume match and output gain.
struct OutputState
{
    void setRate (double /*processingRate*/) noexcept {}
};
