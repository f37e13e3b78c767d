/*
 * Draws a step key in two layers, the cap first and the engraved triangle over it, with the
 * triangle scaled by the pressed state. The assets are held by pointer and must outlive this
 * object.
 */
#include "lookandfeel/ArrowKeyLookAndFeel.h"

namespace
{
constexpr float kHalfHeight = 5.0f;
constexpr float kHalfWidth = 4.0f;
} // namespace

ArrowKeyLookAndFeel::ArrowKeyLookAndFeel (const ui::Assets& a, bool left) : assets (&a), art (a), pointsLeft (left) {}

void ArrowKeyLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool highlighted, bool down)
{
    const auto k = ui::keyGlyphScale (down);
    const auto c = button.getLocalBounds().toFloat().getCentre();
    // Pointing left around x = 13 at k = 1, the flat side lies at 17 and the tip at 9.
    const auto base = (pointsLeft ? kHalfWidth : -kHalfWidth) * k; // the flat side faces away from the point

    juce::Path arrow;
    arrow.addTriangle (c.x + base, c.y - kHalfHeight * k, c.x + base, c.y + kHalfHeight * k, c.x - base, c.y);

    ui::drawKeyCap (g, *assets, art, button, down);
    ui::engraveKeyGlyph (g, arrow, highlighted, down);
}
