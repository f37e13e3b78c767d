#pragma once

#include "assets/Assets.h"
#include "panels/ImagePieces.h"

namespace ui
{
// A module's faceplate art, drawn in two parts: inside the area where the art is opaque its
// pixels are copied from an opaque copy of the art, which costs about half of blending
// them, and only the rim (rounded corners, softened edges) is blended. The pixels are the
// ones a single blended draw gives, as long as the art is opaque inside that area. The
// parts are cut once per device scale, where the art's pixels map one to one onto the
// device's; at any other scale the plate is blended whole.
class FaceplateArt
{
public:
    FaceplateArt (const Assets& assets, int index);

    // Draws the art at (0, 0), as Assets::draw does; opaqueArea in the same coordinates.
    void draw (juce::Graphics& g, const juce::RectangleList<int>& opaqueArea);

private:
    const Assets& assets;
    const int index;
    juce::Image cutFrom; // the device-scale art the parts were cut from
    juce::RectangleList<int> cutAlong;
    ImagePieces inside, rim;
};
} // namespace ui
