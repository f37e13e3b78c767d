#pragma once

#include "assets/Assets.h"

namespace ui
{
// A module's faceplate art, drawn in two passes: inside the area where the art is opaque
// its pixels are copied from an opaque copy of the art, which costs about half of blending
// them, and only the rim (rounded corners, softened edges) is blended. The pixels are the
// ones a single blended draw gives, as long as the art is opaque inside that area. The
// copy is made once per device scale; at a fractional scale the plate is blended whole.
class FaceplateArt
{
public:
    FaceplateArt (const Assets& assets, int index);

    // Draws the art at (0, 0), as Assets::draw does; opaqueArea in the same coordinates.
    void draw (juce::Graphics& g, const juce::RectangleList<int>& opaqueArea);

private:
    const Assets& assets;
    const int index;
    juce::Image copiedFrom; // the device-scale art the opaque copy was made from
    juce::Image opaque;
};
} // namespace ui
