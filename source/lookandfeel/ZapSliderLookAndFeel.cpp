/*
 * Paints a horizontal fader as a track, a value line and a cap, in that order, so that the cap
 * covers the end of the line. The track is cut into three slices so its rounded ends keep their
 * shape at whatever length. The thumb radius ties layout to painting: the framework's layout takes
 * it off both ends of the slider area, and drawing adds it back to the track. Other slider styles
 * go to the framework.
 */
#include "lookandfeel/ZapSliderLookAndFeel.h"

#include <cmath>

#include "lookandfeel/Rack.h"

namespace
{
constexpr float kTrackHeight = 12.0f;
constexpr float kTrackEnd = 8.0f;       // the rounded ends of the track, in points
constexpr float kMinSlicedWidth = 17.0f; // shorter tracks are one stretched picture
constexpr float kLineInset = 6.0f;      // the value line starts inside the track's left end
constexpr int kReadoutGap = 14;         // between the fader and a read-out to its right
const juce::Point<float> kCapOrigin { -15.0f, -18.0f };
} // namespace

ZapSliderLookAndFeel::ZapSliderLookAndFeel (const ui::Assets& a)
    : assets (&a), track (a.indexOf ("fader.track")), cap (a.indexOf ("fader.cap"))
{
}

void ZapSliderLookAndFeel::drawTrack (juce::Graphics& g, juce::Rectangle<float> box, float physicalScale) const
{
    const auto* info = assets->info (track);
    if (info == nullptr || info->w <= 0)
        return;
    const auto image = assets->image (track, physicalScale);
    if (image.isNull())
        return;

    const auto imageWidth = image.getWidth(), imageHeight = image.getHeight();
    // Converts the 8-point end into pixels of this image: a 200-pixel picture of a 100-point track
    // gives 16.
    const auto end = (int) std::lround ((float) imageWidth / (float) info->w * kTrackEnd);

    g.setOpacity (1.0f);
    // Two 8-point ends need 16 points, so below 17 no middle would be left to stretch.
    if (box.getWidth() < kMinSlicedWidth || imageWidth < 2 * end || end <= 0)
    {
        g.drawImage (image, box, juce::RectanglePlacement::stretchToFit);
        return;
    }

    const auto slice = [&] (int from, int w, juce::Rectangle<float> into)
    {
        if (w > 0 && into.getWidth() > 0.0f)
            g.drawImage (image.getClippedImage ({ from, 0, w, imageHeight }), into, juce::RectanglePlacement::stretchToFit);
    };
    // A 100-point track is drawn as 8, 84 and 8 points; only the middle slice stretches with the
    // length.
    slice (0, end, box.withWidth (kTrackEnd));
    slice (end, imageWidth - 2 * end,
           { box.getX() + kTrackEnd, box.getY(), juce::jmax (box.getWidth() - 2.0f * kTrackEnd, 0.0f), box.getHeight() });
    slice (imageWidth - end, end, box.withLeft (box.getRight() - kTrackEnd));
}

void ZapSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                             juce::Slider& slider)
{
    if (! slider.isHorizontal())
    {
        // Only the ZAP! faders wear this skin; anything else keeps the framework's look.
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto cy = (float) y + (float) height / 2.0f;
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Extends the track past the cap's travel, so that the cap still sits over it at both
    // extremes.
    auto left = (float) (x - kThumbRadius);
    auto right = (float) (x + width + kThumbRadius);
    auto top = cy - kTrackHeight / 2.0f;
    if (physical > 0.0f)
    {
        left = ui::snapToDevicePixels (left, physical);
        right = ui::snapToDevicePixels (right, physical);
        top = ui::snapToDevicePixels (top, physical);
    }
    drawTrack (g, { left, top, right - left, kTrackHeight }, physical);

    const auto start = left + kLineInset;
    const auto length = sliderPos - start;
    // Near the minimum the cap is at or left of the line's start, so there is nothing to draw.
    if (length > 0.5f)
    {
        // A faint four-point halo lies under the solid two-point line.
        g.setColour (Rack::silkscreen.withAlpha ((juce::uint8) 0x38));
        g.fillRoundedRectangle ({ start, cy - 2.0f, length, 4.0f }, 1.5f);
        g.setColour (Rack::silkscreen);
        g.fillRect (juce::Rectangle<float> (start, cy - 1.0f, length, 2.0f));
    }

    g.setOpacity (1.0f);
    // The offset runs from the value position to the picture's top-left corner: position 100 puts
    // that corner at x 85.
    assets->draw (g, cap, juce::Point<float> (sliderPos, cy) + kCapOrigin, 1.0f);
}

int ZapSliderLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return kThumbRadius;
}

juce::Slider::SliderLayout ZapSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // The base call has already taken the thumb radius off the bounds. Because the painted track
    // regains that radius, the 14 points removed here remain as clear space before the read-out.
    auto layout = RackLookAndFeelBase::getSliderLayout (slider);
    if (slider.getTextBoxPosition() == juce::Slider::TextBoxRight)
        layout.sliderBounds.removeFromRight (juce::jmin (layout.sliderBounds.getWidth(), kReadoutGap));
    return layout;
}
