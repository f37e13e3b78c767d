#include "Families.h"
#include "Materials.h"

#include "displays/VuScale.h"

#include <cmath>

namespace art
{
namespace
{
    constexpr float kPi = juce::MathConstants<float>::pi;

    // Housing units: the needle pivots below the window, the face sits at (9, 9).
    const juce::Point<float> kPivot (84.9f, 119.75f);
    const juce::Point<float> kFaceOrigin (9.0f, 9.0f);

    // The printed marks sit exactly where the meter's needle points for each value.
    juce::Point<float> onArc (float db, float radius)
    {
        const auto a = ui::vuScaleDegrees (db) * kPi / 180.0f;
        return kPivot - kFaceOrigin + juce::Point<float> (std::sin (a), -std::cos (a)) * radius;
    }

    juce::Path arc (float fromDb, float toDb, float radius)
    {
        juce::Path p;
        const auto centre = kPivot - kFaceOrigin;
        p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, ui::vuScaleDegrees (fromDb) * kPi / 180.0f,
                         ui::vuScaleDegrees (toDb) * kPi / 180.0f, true);
        return p;
    }

    const juce::Colour kInk (0xff1d1a16);
    const juce::Colour kRed (0xffb3261e);
    constexpr float kArcRadius = 77.0f;
} // namespace

void paintVuHousing (juce::Graphics& g)
{
    const juce::Rectangle<float> outer (0.5f, 0.5f, 169.0f, 94.0f);
    // Black bakelite case with a satin sheen.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2f2f31), outer.getY(), juce::Colour (0xff0d0d0e), outer.getBottom()));
    g.fillRoundedRectangle (outer, 5.0f);
    raisedEdge (g, outer, 5.0f, 0.9f);

    // Chamfer stepping down to the window.
    const juce::Rectangle<float> chamfer (6.0f, 6.0f, 158.0f, 83.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff050505), chamfer.getY(), juce::Colour (0xff3c3c3f), chamfer.getBottom()));
    g.fillRoundedRectangle (chamfer, 3.5f);
    g.setColour (juce::Colour (0xff0a0908));
    g.fillRoundedRectangle (8.0f, 8.0f, 154.0f, 79.0f, 2.5f);
}

void paintVuFace (juce::Graphics& g, VuFace face)
{
    const juce::Rectangle<float> r (0.0f, 0.0f, 152.0f, 77.0f);

    // Cream card, lit warm from behind: brightest in the middle of the scale.
    g.setColour (juce::Colour (0xffe9dcb8));
    g.fillRect (r);
    juce::ColourGradient lamp (juce::Colour (0xfffff3d2), 76.0f, 40.0f, juce::Colour (0x00fff3d2), 76.0f + 95.0f, 40.0f, true);
    g.setGradientFill (lamp);
    g.fillRect (r);
    juce::ColourGradient corners (juce::Colours::transparentBlack, 76.0f, 44.0f, juce::Colour (0x40503a1a), 0.0f, 0.0f, true);
    corners.addColour (0.55, juce::Colours::transparentBlack);
    g.setGradientFill (corners);
    g.fillRect (r);

    // Scale arc; the part above the 0 mark is printed red.
    g.setColour (kInk);
    g.strokePath (arc (-20.0f, 0.0f, kArcRadius), juce::PathStrokeType (0.9f));
    g.setColour (kRed);
    g.strokePath (arc (0.0f, 3.0f, kArcRadius + 2.2f), juce::PathStrokeType (4.4f));
    g.strokePath (arc (0.0f, 3.0f, kArcRadius), juce::PathStrokeType (0.9f));

    // Minor marks between the numbered ones.
    for (const auto db : { -17.5f, -15.0f, -12.5f, -8.5f, -6.0f, -4.0f, -2.5f, -1.5f, -0.5f, 0.5f, 1.5f, 2.5f })
    {
        g.setColour (db > 0.0f ? kRed : kInk);
        g.drawLine ({ onArc (db, kArcRadius), onArc (db, kArcRadius + 3.2f) }, 0.7f);
    }

    // Numbered marks: long ticks and their figures.
    const juce::Font figures = juce::Font (juce::Font::getDefaultSansSerifFontName(), 7.6f, juce::Font::bold).withHorizontalScale (0.92f);
    g.setFont (figures);
    for (const auto& point : ui::kVuScaleMarks)
    {
        const auto red = point.db > 0.0f;
        g.setColour (red ? kRed : kInk);
        g.drawLine ({ onArc (point.db, kArcRadius - 1.0f), onArc (point.db, kArcRadius + 6.0f) }, point.db == 0.0f ? 1.3f : 1.0f);

        const auto label = point.db > 0.0f ? "+" + juce::String ((int) point.db) : juce::String ((int) point.db);
        const auto at = onArc (point.db, kArcRadius + 12.0f);
        g.drawText (label.replace ("-", juce::String::fromUTF8 ("\xe2\x88\x92")), juce::Rectangle<float> (22.0f, 9.0f).withCentre (at), juce::Justification::centred, false);
    }

    // Legends of the card itself.
    const auto centreX = kPivot.x - kFaceOrigin.x;
    g.setColour (kInk);
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 10.5f, juce::Font::bold).withExtraKerningFactor (0.04f));
    g.drawText ("dB", juce::Rectangle<float> (40.0f, 12.0f).withCentre ({ centreX, 44.0f }), juce::Justification::centred, false);
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 5.6f, juce::Font::bold).withExtraKerningFactor (0.22f));
    g.setColour (kInk.withAlpha (0.8f));
    g.drawText (face == VuFace::limiter ? "PEAK LIMITER" : "GAIN REDUCTION",
                juce::Rectangle<float> (90.0f, 8.0f).withCentre ({ centreX, 56.0f }), juce::Justification::centred, false);

    if (face == VuFace::limiter)
    {
        // The limiter's card marks its working range with a pale amber band.
        g.setColour (juce::Colour (0x55e0902a));
        g.strokePath (arc (-10.0f, 0.0f, kArcRadius - 3.0f), juce::PathStrokeType (2.6f));
    }

    // Paper edge in the bezel.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawRect (r, 0.8f);
}

void paintVuGlass (juce::Graphics& g)
{
    glassSheen (g, { 0.0f, 0.0f, 160.0f, 85.0f }, 3.0f, 1.0f);
}
} // namespace art
