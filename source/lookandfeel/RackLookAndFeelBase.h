#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/LcdCache.h"

// What every rack slider shares: its value read-out is a small amber LCD window under
// (or beside) the control, in the rack's monospaced face.
class RackLookAndFeelBase : public juce::LookAndFeel_V4
{
public:
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

private:
    Rack::LcdCache readouts;
};
