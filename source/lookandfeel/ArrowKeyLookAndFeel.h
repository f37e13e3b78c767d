#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/SquareKey.h"

// Square preset step keys with a triangle engraved on them, pointing left or right.
class ArrowKeyLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ArrowKeyLookAndFeel (const ui::Assets& assets, bool pointsLeft);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

private:
    const ui::Assets* assets;
    ui::SquareKeyArt art;
    bool pointsLeft;
};
