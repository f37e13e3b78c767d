#include "Families.h"
#include "Materials.h"

#include <cmath>

namespace art
{
namespace
{
    const juce::Colour kGraticule (0xffd9c9a8);
} // namespace

void paintScopeBezel (juce::Graphics& g)
{
    const juce::Rectangle<float> outer (0.5f, 0.5f, 169.0f, 94.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff38393c), outer.getY(), juce::Colour (0xff141415), outer.getBottom()));
    g.fillRoundedRectangle (outer, 6.0f);
    raisedEdge (g, outer, 6.0f, 0.9f);

    // Rubber mask around the tube face.
    const juce::Rectangle<float> mask (3.5f, 3.5f, 163.0f, 88.0f);
    g.setColour (juce::Colour (0xff070707));
    g.fillRoundedRectangle (mask, 6.5f);

    // The tube: near black, a touch of warm phosphor tint, darker towards its rounded corners.
    const juce::Rectangle<float> screen (5.0f, 5.0f, 160.0f, 85.0f);
    juce::ColourGradient tube (juce::Colour (0xff15120d), screen.getCentreX(), screen.getCentreY() - 4.0f,
                               juce::Colour (0xff030303), screen.getX(), screen.getY(), true);
    g.setGradientFill (tube);
    g.fillRoundedRectangle (screen, 8.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.6f), screen.getY(), juce::Colours::transparentBlack, screen.getY() + 7.0f));
    g.fillRoundedRectangle (screen, 8.0f);
}

void paintScopeGlass (juce::Graphics& g, ScopeGlass kind)
{
    const juce::Rectangle<float> r (0.0f, 0.0f, 160.0f, 85.0f);

    // Graticule printed on the filter glass, faint enough to sit behind the trace.
    g.setColour (kGraticule.withAlpha (0.16f));
    if (kind == ScopeGlass::wave)
    {
        // Sweep from x 3 to 157; full scale +-37 around the centre line at 42.5.
        for (int i = 0; i <= 10; ++i)
        {
            const auto x = 3.0f + 15.4f * (float) i;
            g.drawLine (x, 5.5f, x, 79.5f, i == 0 || i == 10 ? 0.6f : 0.4f);
        }
        for (const auto y : { 5.5f, 24.0f, 61.0f, 79.5f })
            g.drawLine (3.0f, y, 157.0f, y, 0.4f);
        g.setColour (kGraticule.withAlpha (0.26f));
        g.drawLine (3.0f, 42.5f, 157.0f, 42.5f, 0.6f);
        for (float x = 3.0f; x <= 157.0f; x += 3.08f)
            g.drawLine (x, 41.3f, x, 43.7f, 0.35f);
    }
    else
    {
        // Goniometer half circle of radius 62 around (80, 74): left, mono and right axes.
        const juce::Point<float> c (80.0f, 74.0f);
        juce::Path half;
        half.addCentredArc (c.x, c.y, 62.0f, 62.0f, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
        g.strokePath (half, juce::PathStrokeType (0.6f));
        juce::Path inner;
        inner.addCentredArc (c.x, c.y, 31.0f, 31.0f, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
        g.strokePath (inner, juce::PathStrokeType (0.4f));
        g.drawLine (c.x - 62.0f, c.y, c.x + 62.0f, c.y, 0.5f);
        g.setColour (kGraticule.withAlpha (0.24f));
        for (const auto degrees : { -45.0f, 0.0f, 45.0f })
        {
            const auto a = juce::degreesToRadians (degrees);
            g.drawLine ({ c, c + juce::Point<float> (std::sin (a), -std::cos (a)) * 62.0f }, degrees == 0.0f ? 0.6f : 0.45f);
        }

        // Correlation scale under the half circle: -1 at the left, +1 at the right.
        g.setColour (kGraticule.withAlpha (0.22f));
        for (int i = 0; i <= 8; ++i)
        {
            const auto x = 40.0f + 10.0f * (float) i;
            const auto major = i % 4 == 0;
            g.drawLine (x, major ? 76.5f : 77.3f, x, 78.0f, major ? 0.6f : 0.4f);
        }
    }

    glassSheen (g, r, 8.0f, 0.85f);

    // The tube's curvature: a faint vignette inside the glass.
    juce::Path outline;
    outline.addRoundedRectangle (r, 8.0f);
    g.saveState();
    g.reduceClipRegion (outline);
    juce::ColourGradient curve (juce::Colours::transparentBlack, r.getCentreX(), r.getCentreY(), juce::Colours::black.withAlpha (0.35f), r.getX(), r.getY(), true);
    curve.addColour (0.75, juce::Colours::transparentBlack);
    g.setGradientFill (curve);
    g.fillRect (r);
    g.restoreState();
}
} // namespace art
