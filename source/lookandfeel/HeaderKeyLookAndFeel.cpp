/*
 * Draws a key as a cap, a gear engraved on it and a hub dot on top, in that order. The gear is
 * rebuilt on each draw because its size follows the pressed state. The assets are held by pointer
 * and must outlive this object.
 */
#include "lookandfeel/HeaderKeyLookAndFeel.h"

namespace
{
constexpr int kTeeth = 6;
constexpr float kToothHalfWidth = 1.6f;
constexpr float kToothOuter = 6.2f;
constexpr float kToothInner = 4.6f;
constexpr float kRimRadius = 4.6f;
constexpr float kHubDiameter = 3.6f;
const juce::Colour kHub { 0xFF8C8C8A };

// Teeth reach one point into the rim so the outline has no seams.
juce::Path gear (juce::Point<float> centre, float k)
{
    juce::Path tooth;
    // The tooth is built above the origin so that rotating about the origin places the copies 60
    // degrees apart before they move to the centre. At k = 1 it spans y from -6.2 to -3.6,
    // crossing the rim at 4.6.
    tooth.addRectangle (-kToothHalfWidth * k, -kToothOuter * k, 2.0f * kToothHalfWidth * k,
                        (kToothOuter - kToothInner) * k + 1.0f);

    juce::Path path;
    for (int i = 0; i < kTeeth; ++i)
        path.addPath (tooth, juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * (float) i / (float) kTeeth)
                                 .translated (centre));
    path.addEllipse (centre.x - kRimRadius * k, centre.y - kRimRadius * k, 2.0f * kRimRadius * k, 2.0f * kRimRadius * k);
    return path;
}
} // namespace

HeaderKeyLookAndFeel::HeaderKeyLookAndFeel (const ui::Assets& a) : assets (&a), art (a) {}

void HeaderKeyLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool highlighted, bool down)
{
    const auto k = ui::keyGlyphScale (down);
    const auto centre = button.getLocalBounds().toFloat().getCentre();

    ui::drawKeyCap (g, *assets, art, button, down);
    ui::engraveKeyGlyph (g, gear (centre, k), highlighted, down);

    // The hub uses the same scale as the gear, so both change size together when the key is
    // pressed.
    const auto hub = kHubDiameter * k;
    g.setColour (kHub);
    g.fillEllipse (centre.x - hub / 2.0f, centre.y - hub / 2.0f, hub, hub);
}
