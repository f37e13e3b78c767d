/*
 * Turns a position into a frame index: 5 frames at 0.6 give 4 * 0.6 = 2.4, so frame 2.
 */
#include "lookandfeel/FilmstripFrame.h"

#include <algorithm>
#include <cmath>

namespace ui
{
int filmstripFrame (int frames, float proportion) noexcept
{
    // NaN must be caught here, as std::clamp would pass it on to lround.
    if (frames < 2 || std::isnan (proportion))
        return 0;
    const auto clamped = std::clamp (proportion, 0.0f, 1.0f);
    return (int) std::lround ((float) (frames - 1) * clamped);
}
} // namespace ui
