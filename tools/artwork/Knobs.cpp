#include "Families.h"
#include "Materials.h"

#include <cmath>
#include <map>

namespace art
{
namespace
{
    constexpr float kPi = juce::MathConstants<float>::pi;
    constexpr float kStartAngle = 1.2f * kPi; // the framework's default rotary range
    constexpr float kEndAngle = 2.8f * kPi;

    juce::Point<float> polar (juce::Point<float> c, float radius, float angle)
    {
        return c + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius;
    }

    // The parts of a knob that do not turn (shadow, spun cap, chamfers) are painted once
    // per size and reused for every frame, so the lighting cannot drift between frames.
    const juce::Image& capImage (float capRadius)
    {
        static std::map<int, juce::Image> cache;
        const auto pixels = juce::roundToInt (capRadius * 2.0f * kDensity);
        auto& image = cache[pixels];
        if (image.isNull())
            image = spunAluminium (pixels, juce::Colour (0xffc9cbce));
        return image;
    }
} // namespace

void paintKnob (juce::Graphics& g, float size, int frame, int frames)
{
    const auto k = size / 72.0f;
    const juce::Point<float> c (size * 0.5f, size * 0.5f);
    const auto skirtR = 24.5f * k, capR = 16.5f * k;
    const auto angle = kStartAngle + (kEndAngle - kStartAngle) * (float) frame / (float) juce::jmax (1, frames - 1);

    // Contact shadow and the longer shadow cast down by the light above.
    juce::Path body;
    body.addEllipse (juce::Rectangle<float> (skirtR * 2.0f, skirtR * 2.0f).withCentre (c));
    softShadow (g, body, juce::Colours::black.withAlpha (0.75f), 3.5f * k, { 0.0f, 3.0f * k });

    // Skirt: dark satin cylinder lit from above.
    juce::ColourGradient skirt (juce::Colour (0xff46474b), c.x, c.y - skirtR, juce::Colour (0xff0c0c0d), c.x, c.y + skirtR, false);
    skirt.addColour (0.45, juce::Colour (0xff1f2022));
    g.setGradientFill (skirt);
    g.fillPath (body);

    // Knurling turns with the knob; how bright each ridge is depends on where it faces.
    constexpr int ridges = 48;
    for (int i = 0; i < ridges; ++i)
    {
        const auto a = angle + (float) i * 2.0f * kPi / (float) ridges;
        const auto facing = 0.5f + 0.5f * std::cos (a); // 1 at the top, towards the light
        g.setColour (juce::Colours::white.withAlpha (0.05f + 0.28f * facing * facing));
        g.drawLine ({ polar (c, skirtR - 3.2f * k, a), polar (c, skirtR - 0.6f * k, a) }, 0.55f * k);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawLine ({ polar (c, skirtR - 3.2f * k, a + 0.045f), polar (c, skirtR - 0.6f * k, a + 0.045f) }, 0.5f * k);
    }
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawEllipse (juce::Rectangle<float> (skirtR * 2.0f, skirtR * 2.0f).withCentre (c), 0.6f * k);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.3f), c.y - skirtR, juce::Colours::transparentWhite, c.y));
    g.drawEllipse (juce::Rectangle<float> (skirtR * 2.0f - 1.0f, skirtR * 2.0f - 1.0f).withCentre (c), 0.6f * k);

    // Flat top of the skirt around the cap.
    const auto shoulderR = skirtR - 3.4f * k;
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2e2f32), c.y - shoulderR, juce::Colour (0xff121214), c.y + shoulderR));
    g.fillEllipse (juce::Rectangle<float> (shoulderR * 2.0f, shoulderR * 2.0f).withCentre (c));

    // Spun aluminium cap with a chamfered rim.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xfff0f0ee), c.y - capR - 0.8f, juce::Colour (0xff3b3c3e), c.y + capR + 0.8f));
    g.fillEllipse (juce::Rectangle<float> ((capR + 0.9f) * 2.0f, (capR + 0.9f) * 2.0f).withCentre (c));
    g.drawImage (capImage (capR), juce::Rectangle<float> (capR * 2.0f, capR * 2.0f).withCentre (c));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawEllipse (juce::Rectangle<float> (capR * 2.0f, capR * 2.0f).withCentre (c), 0.35f * k);

    // Pointer: a cream line inlaid across skirt and cap.
    const auto from = polar (c, 4.5f * k, angle), to = polar (c, skirtR - 1.2f * k, angle);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawLine ({ from + juce::Point<float> (0.0f, 0.5f * k), to + juce::Point<float> (0.0f, 0.5f * k) }, 2.4f * k);
    g.setColour (juce::Colour (0xfff4ecd6));
    g.drawLine ({ from, to }, 1.8f * k);

    // A soft specular spot on the cap, fixed with the light.
    juce::ColourGradient spot (juce::Colours::white.withAlpha (0.35f), c.x - capR * 0.35f, c.y - capR * 0.45f,
                               juce::Colours::transparentWhite, c.x - capR * 0.35f + capR * 0.7f, c.y - capR * 0.45f, true);
    g.setGradientFill (spot);
    g.fillEllipse (juce::Rectangle<float> (capR * 2.0f, capR * 2.0f).withCentre (c));
}

void paintFaderCap (juce::Graphics& g)
{
    const juce::Rectangle<float> cap (7.0f, 3.0f, 24.0f, 34.0f); // centred on (19, 20)
    juce::Path shape;
    shape.addRoundedRectangle (cap, 3.0f);
    softShadow (g, shape, juce::Colours::black.withAlpha (0.8f), 2.5f, { 0.0f, 2.0f });

    // Black cap with a concave grip: light at both ends, dark dip in the middle.
    juce::ColourGradient body = juce::ColourGradient::vertical (juce::Colour (0xff55565a), cap.getY(), juce::Colour (0xff101011), cap.getBottom());
    body.addColour (0.22, juce::Colour (0xff2a2b2e));
    body.addColour (0.5, juce::Colour (0xff151516));
    body.addColour (0.78, juce::Colour (0xff2d2e31));
    g.setGradientFill (body);
    g.fillPath (shape);
    for (float y = cap.getY() + 4.0f; y < cap.getBottom() - 3.0f; y += 3.0f)
    {
        if (std::abs (y - 20.0f) < 4.0f)
            continue;
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawLine (cap.getX() + 2.5f, y, cap.getRight() - 2.5f, y, 0.6f);
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.drawLine (cap.getX() + 2.5f, y + 0.7f, cap.getRight() - 2.5f, y + 0.7f, 0.5f);
    }
    raisedEdge (g, cap, 3.0f, 0.8f);

    // The lit centre line: a slot in the cap glowing amber.
    g.setColour (juce::Colour (0xffff9a2e).withAlpha (0.28f));
    g.fillRoundedRectangle (17.0f, 5.0f, 4.0f, 30.0f, 2.0f);
    g.setColour (juce::Colour (0xffffc86b));
    g.fillRect (18.4f, 5.5f, 1.2f, 29.0f);
}

void paintFaderTrack (juce::Graphics& g)
{
    const juce::Rectangle<float> bezel (0.5f, 1.0f, 131.0f, 10.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.5f), bezel.getY(), juce::Colours::white.withAlpha (0.12f), bezel.getBottom()));
    g.fillRoundedRectangle (bezel, 5.0f);

    const juce::Rectangle<float> slot (2.0f, 3.5f, 128.0f, 5.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff020202), slot.getY(), juce::Colour (0xff1a1a1b), slot.getBottom()));
    g.fillRoundedRectangle (slot, 2.5f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (slot, 2.5f, 0.6f);
}
} // namespace art
