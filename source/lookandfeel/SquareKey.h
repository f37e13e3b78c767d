#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"

// What the square header and preset keys share: the key cap art and a glyph engraved in
// it, which shrinks a little while the key is held.
namespace ui
{
struct SquareKeyArt
{
    int down = -1;
    int off = -1;

    explicit SquareKeyArt (const Assets& assets);
};

// Glyph scale: 0.94 while pressed, else 1.
float keyGlyphScale (bool down) noexcept;

// The cap, filling the button's width.
void drawKeyCap (juce::Graphics& g, const Assets& assets, const SquareKeyArt& art, const juce::Button& button, bool down);

// The glyph pressed into the cap: a soft shadow below, then the dark fill.
void engraveKeyGlyph (juce::Graphics& g, const juce::Path& glyph, bool highlighted, bool down);
} // namespace ui
