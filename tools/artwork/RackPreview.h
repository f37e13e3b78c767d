#pragma once

#include "assets/Assets.h"

namespace art
{
// The editor's layout composed from the artwork, with the printed legends, knob ticks,
// LCDs and needles the code adds, to judge the art in place. Logical 1280 x 760.
void paintRackPreview (juce::Graphics& g, const ui::Assets& assets);
} // namespace art
