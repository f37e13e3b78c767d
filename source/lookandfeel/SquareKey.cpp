/*
 * Draws key caps and the glyphs set into them. The cap's picture indices are looked up once and
 * passed to each draw. The glyph is filled exactly as given, so a caller that wants the pressed
 * shrink has to apply the scale to the path itself.
 */
#include "lookandfeel/SquareKey.h"

#include "lookandfeel/ArtScale.h"

namespace ui
{
namespace
{
    constexpr float kShadowDrop = 0.8f;
    constexpr juce::uint8 kShadowAlpha = 0x73;
    const juce::Colour kPressed { 0xFF1E1E20 };
    const juce::Colour kHover { 0xFF1A1A1C };
    const juce::Colour kIdle { 0xFF2A2A2C };
} // namespace

SquareKeyArt::SquareKeyArt (const Assets& assets)
    : down (assets.indexOf ("button.key.down")), off (assets.indexOf ("button.key.off"))
{
}

float keyGlyphScale (bool down) noexcept { return down ? 0.94f : 1.0f; }

void drawKeyCap (juce::Graphics& g, const Assets& assets, const SquareKeyArt& art, const juce::Button& button, bool down)
{
    const auto index = down ? art.down : art.off;
    g.setOpacity (1.0f);
    assets.draw (g, index, {}, artScale (assets.info (index), (float) button.getWidth()));
}

void engraveKeyGlyph (juce::Graphics& g, const juce::Path& glyph, bool highlighted, bool down)
{
    // The shadow has to be filled first, or it would darken the glyph instead of showing below it.
    g.setColour (juce::Colours::black.withAlpha (kShadowAlpha));
    g.fillPath (glyph, juce::AffineTransform::translation (0.0f, kShadowDrop));
    g.setColour (down ? kPressed : (highlighted ? kHover : kIdle));
    g.fillPath (glyph);
}
} // namespace ui
