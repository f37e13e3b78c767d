#pragma once

#include <cstdint>

#include "assets/Assets.h"
#include "lookandfeel/RackLookAndFeelBase.h"

// Rotary knobs drawn from the 128-frame filmstrips, over a printed scale of eleven ticks.
// Sliders of 76 points and more get the 80-point knob, smaller ones the 72-point knob.
class ModernKnobLookAndFeel : public RackLookAndFeelBase
{
public:
    // The assets must outlive this look-and-feel.
    explicit ModernKnobLookAndFeel (const ui::Assets& assets);

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    const ui::Assets* assets;
    int32_t strip72;
    int32_t strip80;
};
