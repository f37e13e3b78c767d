#pragma once

#include "ArtworkTable.h"

// One painter per asset, grouped by family. Each paints into (0, 0, w, h) logical points
// of its manifest entry, with the context scaled to the stored density.
namespace art
{
// Faceplates.cpp
enum class Module { saturation, fet, opto, width };
void paintModuleFaceplate (juce::Graphics&, Module);
void paintOutputFaceplate (juce::Graphics&);
void paintZapStrip (juce::Graphics&);
void paintZapBadge (juce::Graphics&, bool lit);

// Frame.cpp
void paintEmptyBay (juce::Graphics&, juce::Rectangle<float> bay);
void paintFrameCheeks (juce::Graphics&);

// Knobs.cpp
void paintKnob (juce::Graphics&, float size, int frame, int frames);
void paintFaderCap (juce::Graphics&);
void paintFaderTrack (juce::Graphics&);

// LedsAndButtons.cpp
void paintLed (juce::Graphics&, juce::Colour colour, bool lit);
void paintKey (juce::Graphics&, bool down);
enum class ButtonState { off, on, down };
void paintLitButton (juce::Graphics&, juce::Rectangle<float> box, ButtonState);
void paintSelector (juce::Graphics&, juce::Rectangle<float> box, ButtonState);

// Switches.cpp
void paintBatToggle (juce::Graphics&, bool up);

// Vu.cpp
void paintVuHousing (juce::Graphics&);
enum class VuFace { gainReduction, limiter };
void paintVuFace (juce::Graphics&, VuFace);
void paintVuGlass (juce::Graphics&);

// Scope.cpp
void paintScopeBezel (juce::Graphics&);
enum class ScopeGlass { wave, imager };
void paintScopeGlass (juce::Graphics&, ScopeGlass);

// Shadows.cpp
void paintLiftedShadow (juce::Graphics&);
} // namespace art
