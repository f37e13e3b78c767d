#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An LED toggle that only answers clicks on the LED row, so the rest of its area (the far
// end of the caption, above and below) lets the panel underneath take the drag.
class LedToggleButton : public juce::ToggleButton
{
public:
    using juce::ToggleButton::ToggleButton;

    bool hitTest (int x, int y) override;
};
