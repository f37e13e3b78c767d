#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset pop-up as an LCD: dark amber glass, a black rim with a faint amber lip, and
// the rack's monospaced face. Its owner sets the menu colours in the colour table.
class RackMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;
};
