#pragma once

namespace dsp
{
// Mid/side width with a mono-below high-pass on the side.
struct WidthStage
{
    void setRate (double /*processingRate*/) noexcept {}
};
} // namespace dsp
