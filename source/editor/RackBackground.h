#pragma once

#include <juce_graphics/juce_graphics.h>

#include "assets/Assets.h"

// The rack's static layer: the frame, the output faceplate, the ZAP! strip and the
// printed legends, rendered once per size and display scale and then only blitted.
namespace ui
{
inline constexpr juce::uint32 kRackBlack = 0xff0c0c0c;
inline constexpr float kMinBackgroundScale = 0.5f;
inline constexpr float kMaxBackgroundScale = 8.0f;

// The scale a background is rendered at for a display of physical scale s.
float backgroundScaleFor (float physicalScale) noexcept;

// A width x height editor's background at scale (already clamped), in device pixels.
juce::Image renderRackBackground (const Assets& assets, int width, int height, float scale);
} // namespace ui
