#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"

// Long backlit push-buttons: a lit plate with dark lettering when on, a dark plate with
// grey lettering when off.
class LitButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit LitButtonLookAndFeel (const ui::Assets& assets);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

private:
    const ui::Assets* assets;
    int plateDown;
    int plateOn;
    int plateOff;
};
