#pragma once

#include <cstdint>
#include <vector>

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
    // The printed scale around a knob, rendered once per colour, knob size, sweep and
    // display scale: eleven anti-aliased strokes cost more than the knob bitmap itself.
    struct TickRing
    {
        juce::uint32 colour;
        float k, start, end, scale;
        juce::Image image;
    };
    const juce::Image& tickRing (juce::Colour colour, float k, float start, float end, float scale);

    const ui::Assets* assets;
    int32_t strip72;
    int32_t strip80;
    std::vector<TickRing> tickRings;
};
