#pragma once

#include <juce_graphics/juce_graphics.h>

// The rack's printed colours, its two fonts and its amber LCD windows.
namespace Rack
{
inline const juce::Colour silkscreen { 0xFFFFC800 };   // legends, knob ticks, captions
inline const juce::Colour lcdText { 0xFFFFB347 };      // LCD characters and their glow
inline const juce::Colour lcdBg { 0xFF0B0702 };        // LCD window, text box background
inline const juce::Colour phosphor { 0xFFFFC46B };     // scope and imager trace
inline const juce::Colour phosphorGlow { 0xFFFF9A2E }; // scope and imager halo

// How far a printed legend may be squeezed sideways to fit its box. Nothing the rack
// prints comes near it, so no legend is ever cut or ends in an ellipsis.
inline constexpr float kTightestSqueeze = 0.3f;

// The platform's default monospaced typeface, plain.
juce::Font monoFont (float height);

// The default sans-serif typeface, always bold.
juce::Font uiFont (float height, float horizontalScale, float kerning);

// One LCD window: dark fill, black rim and a faint lip below. Lit, it shows the text in
// amber with a soft glow, squeezed (never cut) to fit; unlit, only dark glass.
void drawLcd (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
              const juce::Font& font, juce::Justification justification, bool lit);
} // namespace Rack
