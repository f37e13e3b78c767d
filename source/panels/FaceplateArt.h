#pragma once

#include <vector>

#include "assets/Assets.h"

namespace ui
{
// A module's faceplate art, drawn in pieces: inside the area where the art is opaque its
// pixels are copied from an opaque copy of the art, which costs about half of blending
// them, and only the rim (rounded corners, softened edges) is blended. The pixels are the
// ones a single blended draw gives, as long as the art is opaque inside that area. The
// pieces are cut once per device scale, where the art's pixels map one to one onto the
// device's; at any other scale the plate is blended whole.
class FaceplateArt
{
public:
    FaceplateArt (const Assets& assets, int index);

    // Draws the art at (0, 0), as Assets::draw does; opaqueArea in the same coordinates.
    void draw (juce::Graphics& g, const juce::RectangleList<int>& opaqueArea);

private:
    struct Piece
    {
        juce::Image image; // a window into the opaque copy or into the art
        juce::Rectangle<float> target;
    };

    void cut (const juce::Image& picture, const juce::RectangleList<int>& opaqueArea, juce::Point<int> origin,
              int scale);

    const Assets& assets;
    const int index;
    juce::Image cutFrom; // the device-scale art the pieces were cut from
    juce::RectangleList<int> cutAlong;
    std::vector<Piece> pieces;
};
} // namespace ui
