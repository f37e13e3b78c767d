#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "assets/Assets.h"
#include "displays/DisplayBackdrop.h"
#include "displays/PhosphorGlass.h"

namespace ui
{
// A phosphor display's picture at one device pixel per unit in one pass: what lies beneath
// (its cached backdrop, or the bezel alone in a dimmed display's clear layer), the glow over
// it and the glass art over both, blended as the framework blends them, so that the
// framework only copies the result instead of blending three images over the same pixels.
class GlassComposite
{
public:
    // Draws the rows of the display's clip from top to bottom (exclusive) this way and
    // answers true; false, with nothing drawn, where the pictures do not line up one to
    // one (another density, a display painted over something else, an unexpected size).
    bool draw (juce::Graphics& g, const juce::Component& display, int top, int bottom, const DisplayBackdrop& backdrop,
               PhosphorGlass& glassView, PhosphorScreen& screen, const Assets& assets, int glassArt);

private:
    juce::Image composed;
    // Over an opaque backdrop the result is opaque too, and the framework copies an RGB
    // image where it blends an ARGB one pixel by pixel: composed a row at a time, kept RGB.
    juce::Image opaqueComposed;
    std::vector<juce::uint32> composedRow;
};
} // namespace ui
