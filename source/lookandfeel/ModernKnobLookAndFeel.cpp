#include "lookandfeel/ModernKnobLookAndFeel.h"

#include <cmath>

#include "lookandfeel/FilmstripFrame.h"
#include "lookandfeel/Rack.h"

namespace
{
constexpr float kLargeKnobFrom = 76.0f; // smallest slider side that takes the 80-point knob
constexpr int kTicks = 11;

struct TickStyle
{
    float inner, outer, lineWidth;
    juce::uint8 alpha;
};
constexpr TickStyle kMajorTick { 27.0f, 33.0f, 1.4f, 0xFF };
constexpr TickStyle kMinorTick { 28.0f, 32.0f, 0.9f, 0xA6 };
} // namespace

ModernKnobLookAndFeel::ModernKnobLookAndFeel (const ui::Assets& a)
    : assets (&a), strip72 (a.indexOf ("knob.72.strip")), strip80 (a.indexOf ("knob.80.strip"))
{
}

void ModernKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto side = (float) juce::jmin (width, height);
    const auto large = side >= kLargeKnobFrom;
    const auto knob = large ? 80.0f : 72.0f;
    const auto k = knob / 72.0f;
    const juce::Point<float> centre ((float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f);

    const auto tickColour = slider.isColourSpecified (juce::Slider::rotarySliderOutlineColourId)
                                ? slider.findColour (juce::Slider::rotarySliderOutlineColourId)
                                : Rack::silkscreen;

    for (int i = 0; i < kTicks; ++i)
    {
        const auto& style = (i % 5 == 0) ? kMajorTick : kMinorTick;
        const auto angle = rotaryStartAngle + ((float) i / (float) (kTicks - 1)) * (rotaryEndAngle - rotaryStartAngle);
        const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
        const auto from = centre + direction * (style.inner * k);
        const auto to = centre + direction * (style.outer * k);
        g.setColour (tickColour.withAlpha (style.alpha));
        g.drawLine ({ from, to }, style.lineWidth);
    }

    const auto index = large ? strip80 : strip72;
    const auto* info = assets->info (index);
    if (info == nullptr)
        return;

    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto strip = assets->image (index, physical);
    if (strip.isNull())
        return;

    auto frame = strip;
    if (info->frames >= 2)
    {
        const auto frameHeight = strip.getHeight() / info->frames;
        const auto shown = ui::filmstripFrame (info->frames, sliderPos);
        frame = strip.getClippedImage ({ 0, shown * frameHeight, strip.getWidth(), frameHeight });
    }

    const auto left = ui::snapToDevicePixels (centre.x - knob / 2.0f, physical);
    const auto top = ui::snapToDevicePixels (centre.y - knob / 2.0f, physical);
    g.setOpacity (1.0f);
    g.drawImage (frame, { left, top, knob, knob }, juce::RectanglePlacement::stretchToFit);
}
