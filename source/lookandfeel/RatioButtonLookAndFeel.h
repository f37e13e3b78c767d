#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"
#include "lookandfeel/ScaledArt.h"

// Backlit selector buttons (ratio, harmonics, stereo mode): the one that is on glows warm,
// the others sit dark. Buttons 50 points and wider get the wide plate.
class RatioButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit RatioButtonLookAndFeel (const ui::Assets& assets);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

private:
    struct Plate
    {
        int down, on, off;
    };

    const ui::Assets* assets;
    Plate narrow;
    Plate wide;
    ui::ScaledArt scaledPlates { *assets }; // the stereo-mode keys are wider than the art
};
