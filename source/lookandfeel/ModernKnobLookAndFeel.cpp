/*
 * Paints a rotary slider as a ring of ticks with one filmstrip frame on top. The slider's shorter
 * side picks the knob size, and that size sets the scale of the ring. Rings are rendered at device
 * resolution and kept in a small cache, while the knob frame is cut from its strip on each paint.
 * Positions are snapped to device pixels so that neither picture is blurred by a fractional
 * offset.
 */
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
constexpr float kRingMargin = 2.0f;     // past the outer end of a tick, for its anti-aliasing
constexpr size_t kMaxTickRings = 16;    // colours x sizes x scales a rack shows at once
} // namespace

const juce::Image& ModernKnobLookAndFeel::tickRing (juce::Colour colour, float k, float start, float end, float scale)
{
    // Exact float comparison is enough here: repaints of an unchanged knob pass the same values,
    // and a mismatch only costs one more rendering.
    for (const auto& ring : tickRings)
        if (ring.colour == colour.getARGB() && ring.k == k && ring.start == start && ring.end == end && ring.scale == scale)
            return ring.image;

    // Emptying the whole cache keeps it bounded without tracking use; rings still on show are
    // rendered again at their next paint.
    if (tickRings.size() >= kMaxTickRings)
        tickRings.clear();

    // At k = 1 this is 33 + 2 = 35 points, so a display scale of 2 gives an image 140 pixels
    // square.
    const auto half = kMajorTick.outer * k + kRingMargin;
    const auto pixels = juce::jmax (1, (int) std::ceil (2.0f * half * scale));
    juce::Image image (juce::Image::ARGB, pixels, pixels, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale)); // one image pixel a device pixel
        const juce::Point<float> centre (half, half);
        for (int i = 0; i < kTicks; ++i)
        {
            // Ticks 0, 5 and 10 are major: both ends and the middle of the sweep.
            const auto& style = (i % 5 == 0) ? kMajorTick : kMinorTick;
            const auto angle = start + ((float) i / (float) (kTicks - 1)) * (end - start);
            // Angles run clockwise from twelve o'clock and y grows downwards, hence sine for x and
            // negated cosine for y.
            const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
            g.setColour (colour.withAlpha (style.alpha));
            g.drawLine ({ centre + direction * (style.inner * k), centre + direction * (style.outer * k) }, style.lineWidth);
        }
    }
    tickRings.push_back ({ colour.getARGB(), k, start, end, scale, image });
    // The reference points into the vector, so it holds only until the next call that adds or
    // clears rings.
    return tickRings.back().image;
}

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

    // The floor keeps the division by this scale below finite.
    const auto physical = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
    const auto& ring = tickRing (tickColour, k, rotaryStartAngle, rotaryEndAngle, physical);
    const auto half = kMajorTick.outer * k + kRingMargin;
    // Taken from the rounded-up pixel count, not from 2 * half, so that one image pixel covers one
    // device pixel.
    const auto ringSide = (float) ring.getWidth() / physical;
    g.setOpacity (1.0f);
    g.drawImage (ring, { ui::snapToDevicePixels (centre.x - half, physical), ui::snapToDevicePixels (centre.y - half, physical),
                         ringSide, ringSide },
                 juce::RectanglePlacement::stretchToFit);

    const auto index = large ? strip80 : strip72;
    const auto* info = assets->info (index);
    if (info == nullptr)
        return;

    const auto strip = assets->image (index, physical);
    if (strip.isNull())
        return;

    auto frame = strip;
    if (info->frames >= 2)
    {
        // Frames are stacked vertically. The height comes from the image actually returned, since
        // its resolution can depend on the display scale.
        const auto frameHeight = strip.getHeight() / info->frames;
        const auto shown = ui::filmstripFrame (info->frames, sliderPos);
        frame = strip.getClippedImage ({ 0, shown * frameHeight, strip.getWidth(), frameHeight });
    }

    const auto left = ui::snapToDevicePixels (centre.x - knob / 2.0f, physical);
    const auto top = ui::snapToDevicePixels (centre.y - knob / 2.0f, physical);
    g.setOpacity (1.0f);
    g.drawImage (frame, { left, top, knob, knob }, juce::RectanglePlacement::stretchToFit);
}
