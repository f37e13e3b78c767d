#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"

namespace ui
{
// The picture a module shows while it is held: tilted by 1.2 degrees, enlarged by 3 %
// about its centre, over its lifted shadow, with its displays and LEDs switched off.
struct LiftedPicture
{
    juce::ScaledImage image;
    juce::Point<int> offsetFromMouse; // where the image's top-left sits relative to the pointer
};

// Rotation by -1.2 degrees and scaling by 1.03 about the centre of a w x h module.
juce::AffineTransform liftTransform (float width, float height) noexcept;

// Device pixels per logical point for the picture: the component's desktop scale times
// its window's platform scale, kept within 1..4.
float liftPixelScale (const juce::Component& module);

// Renders the lifted picture of a module at device scale k (clamped to 1..4). The shadow
// is the asset at shadowAsset (none when it is missing); grabOffset is the mouse-down
// point inside the module.
LiftedPicture makeLiftedPicture (juce::Component& module, const Assets& assets, int shadowAsset, float k,
                                 juce::Point<int> grabOffset);
} // namespace ui
