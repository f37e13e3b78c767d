#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"

// The 2x / 4x bat switch with its legends: up is 2x (off), down is 4x (on).
class OversamplingSwitchLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit OversamplingSwitchLookAndFeel (const ui::Assets& assets);

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

private:
    const ui::Assets* assets;
    int batUp;
    int batDown;
};
