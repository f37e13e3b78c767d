#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"

// Toggles shown as a lit or dark LED with a caption to its right. Inverted LEDs light while
// the toggle is off: bypass switches show the stage as running, not as bypassed.
class LedToggleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    LedToggleLookAndFeel (const ui::Assets& assets, bool inverted, const juce::String& colour);

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

private:
    const ui::Assets* assets;
    bool inverted;
    int ledOn;
    int ledOff;
};
