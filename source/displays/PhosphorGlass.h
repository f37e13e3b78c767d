#pragma once

#include <juce_graphics/juce_graphics.h>

#include "displays/CellRect.h"
#include "displays/PhosphorScreen.h"

namespace ui
{
// The scope housing is 170 x 95 units with its glass at (5, 5, 160, 85); a display drawn
// k pixels per unit finds its phosphor there.
constexpr float kScopeHousingWidth = 170.0f;
juce::Rectangle<float> phosphorGlassArea (float k) noexcept;

// Where a display puts its phosphor screen on the glass, and which of its pixels a frame
// can change, so that it repaints only those.
//
// Drawn one device pixel per two cells (a 170-pixel display at scale 1), the framework
// would resample the whole 320 x 170 image on every paint; its bilinear filter lands on
// the middle of each 2 x 2 block there, which is their rounded mean, so the glass keeps
// that mean in a half-size image, remade only where a new render changed it, and blits it.
class PhosphorGlass
{
public:
    PhosphorGlass();

    // Renders the screen if it was marked dirty and, when it shows anything, draws its
    // image over the glass rectangle.
    void draw (juce::Graphics& g, PhosphorScreen& screen, juce::Rectangle<float> glass);
    // Where the glass lies on whole device pixels at one pixel per unit: renders as draw does
    // and gives the half-size image to compose (null while the screen is dark) instead of
    // drawing it. False, with nothing done, anywhere else.
    bool prepareToCompose (juce::Graphics& g, PhosphorScreen& screen, juce::Rectangle<float> glass,
                           const juce::Image*& halfImage);

    // The pixels of a display drawn k pixels per unit that the next paint can change:
    // what the glass showed since the last ask and what the next render will light.
    // Marks a repaint as pending until the next draw.
    juce::Rectangle<int> ask (const PhosphorScreen& screen, float k);
    // While a repaint is pending, the pixels that the fields lit since it was asked and
    // that it does not cover yet (empty otherwise): the paint renders the fields as they
    // are by then.
    juce::Rectangle<int> follow (const PhosphorScreen& screen, float k);

    // What was asked since the last draw, in the display's pixels.
    juce::Rectangle<int> getPendingArea() const noexcept { return pending; }

    // The rounded mean of each 2 x 2 block of source, inside cells, into half.
    static void halve (const juce::Image& source, juce::Image& half, CellRect cells);

private:
    static juce::Rectangle<int> pixelsOf (CellRect cells, float k) noexcept;
    bool halfLinesUp (juce::Graphics& g, juce::Rectangle<float> glass) const noexcept;
    void prepare (PhosphorScreen& screen) noexcept;
    const juce::Image& halfSize (const PhosphorScreen& screen);

    juce::Image half;
    int halvedRender = -1;
    CellRect halvedCells; // cells of the full image whose blocks half holds non-zero
    CellRect shown;       // cells drawn since the last ask
    juce::Rectangle<int> pending;
    bool asked = false;
};
} // namespace ui
