#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"

namespace ui
{
// What a phosphor display shows beneath its glow: the faceplate its module prints there
// and the display's own bezel. Neither changes while the display keeps its place, so once
// the faceplate is found to cover the display completely, the display turns opaque and
// draws the two from one cached picture: the framework then paints neither the module nor
// the rack under it, which every repaint of a moving trace would otherwise do again.
//
// The framework leaves an opaque display's area to it only while the display is not
// dimmed (and not transformed); a dimmed display is painted over its module as before.
class DisplayBackdrop
{
public:
    // Draws the backdrop where the framework left the area to the display, the bezel alone
    // where it painted the module first.
    void draw (juce::Graphics& g, juce::Component& display, const Assets& assets, int bezel);

    // After a paint: makes the cached picture once, and the display opaque when its module
    // covers it. Forgotten when the display moves, changes size or changes parent.
    void update (juce::Component& display, const Assets& assets, int bezel);
    void forget (juce::Component& display);
    // Opaque only while not dimmed, so a dimmed display is painted, and pictured, as before.
    void followAlpha (juce::Component& display);

    // What lies beneath the glow for this paint, at one device pixel per unit: the cached
    // backdrop where the area is left to the display, the bezel alone in a dimmed display's
    // layer; null where neither applies.
    const juce::Image* pictureFor (juce::Graphics& g, const juce::Component& display) const noexcept;
    // Whether a picture it gave is the cached backdrop, whose every pixel is opaque.
    bool isOpaque (const juce::Image* picture) const noexcept { return picture == &cached; }

private:
    static bool isLeftToDisplay (const juce::Component& display) noexcept;
    static void paintModuleBeneath (juce::Graphics& g, juce::Component& display);
    static void drawBezel (juce::Graphics& g, const juce::Component& display, const Assets& assets, int bezel);

    juce::Image cached; // ARGB at one device pixel per unit, every pixel opaque
    juce::Image bezelAlone;
    bool checked = false;
};
} // namespace ui
