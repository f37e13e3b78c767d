#pragma once

#include <cstdint>

#include "assets/Assets.h"
#include "lookandfeel/RackLookAndFeelBase.h"

// Horizontal faders of the ZAP! strip: a three-slice track that reaches one thumb radius
// past each end, an amber value line, and the cap bitmap riding on top.
class ZapSliderLookAndFeel : public RackLookAndFeelBase
{
public:
    static constexpr int kThumbRadius = 19; // half the cap, so it can sit over either end

    // The assets must outlive this look-and-feel.
    explicit ZapSliderLookAndFeel (const ui::Assets& assets);

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    int getSliderThumbRadius (juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

private:
    void drawTrack (juce::Graphics& g, juce::Rectangle<float> box, float physicalScale) const;

    const ui::Assets* assets;
    int32_t track;
    int32_t cap;
};
