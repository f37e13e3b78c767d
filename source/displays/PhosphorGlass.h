#pragma once

#include <juce_graphics/juce_graphics.h>

#include "displays/PhosphorScreen.h"

namespace ui
{
// The scope housing is 170 x 95 units with its glass at (5, 5, 160, 85); a display drawn
// k pixels per unit finds its phosphor there.
constexpr float kScopeHousingWidth = 170.0f;
juce::Rectangle<float> phosphorGlassArea (float k) noexcept;

// Renders the screen if it was marked dirty and, when it shows anything, stretches its
// image over the glass.
void drawPhosphorScreen (juce::Graphics& g, PhosphorScreen& screen, juce::Rectangle<float> glass);
} // namespace ui
