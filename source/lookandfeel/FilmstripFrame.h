#pragma once

namespace ui
{
// The frame of a filmstrip that shows a proportional position: 0 at 0, frames - 1 at 1,
// rounded to the nearest frame. Out-of-range positions are clamped, NaN gives frame 0.
int filmstripFrame (int frames, float proportion) noexcept;
} // namespace ui
