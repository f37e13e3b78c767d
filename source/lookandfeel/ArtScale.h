#pragma once

#include "assets/AssetInfo.h"

namespace ui
{
// The bat-handle toggle art stands this many points tall; switches centre it vertically.
inline constexpr int kBatSwitchHeight = 46;

// Scale at which button art fills a button of the given width and keeps its aspect:
// the art's full width counts its offset on both sides. Degenerate art draws at 1.
inline float artScale (const AssetInfo* art, float buttonWidth) noexcept
{
    if (art == nullptr)
        return 1.0f;
    const auto span = (float) art->w + 2.0f * (float) art->x;
    return span > 0.0f ? buttonWidth / span : 1.0f;
}
} // namespace ui
