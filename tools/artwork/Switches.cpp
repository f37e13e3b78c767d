#include "Families.h"
#include "Materials.h"

#include <cmath>

namespace art
{
void paintBatToggle (juce::Graphics& g, bool up)
{
    const juce::Point<float> c (16.0f, 23.0f);

    // Round chrome washer and hex nut that hold the switch to the panel.
    juce::Path washer;
    washer.addEllipse (juce::Rectangle<float> (19.0f, 19.0f).withCentre (c));
    softShadow (g, washer, juce::Colours::black.withAlpha (0.7f), 1.5f, { 0.0f, 1.0f });
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffdededb), c.y - 9.5f, juce::Colour (0xff4c4d4f), c.y + 9.5f));
    g.fillPath (washer);

    juce::Path nut;
    for (int i = 0; i < 6; ++i)
    {
        const auto a = juce::MathConstants<float>::pi / 3.0f * (float) i + juce::MathConstants<float>::pi / 6.0f;
        const juce::Point<float> p (c.x + 7.2f * std::cos (a), c.y + 7.2f * std::sin (a));
        i == 0 ? nut.startNewSubPath (p) : nut.lineTo (p);
    }
    nut.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff2f2ef), c.x - 5.0f, c.y - 6.0f, juce::Colour (0xff56575a), c.x + 5.0f, c.y + 6.0f, false));
    g.fillPath (nut);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (nut, juce::PathStrokeType (0.5f));
    g.setColour (juce::Colour (0xff1a1a1b));
    g.fillEllipse (juce::Rectangle<float> (7.5f, 7.5f).withCentre (c));

    // The bat: a tapered chrome lever with a rounded tip, thrown up or down.
    const auto dir = up ? -1.0f : 1.0f;
    const auto tipY = c.y + dir * 18.5f;
    juce::Path lever;
    lever.startNewSubPath (c.x - 2.3f, c.y);
    lever.lineTo (c.x - 3.4f, tipY - dir * 2.0f);
    lever.quadraticTo (c.x, tipY + dir * 2.6f, c.x + 3.4f, tipY - dir * 2.0f);
    lever.lineTo (c.x + 2.3f, c.y);
    lever.closeSubPath();

    softShadow (g, lever, juce::Colours::black.withAlpha (0.65f), 1.6f, { 1.2f, up ? 2.5f : 1.5f });
    juce::ColourGradient chrome = juce::ColourGradient::horizontal (juce::Colour (0xff5d5e61), c.x - 3.4f, juce::Colour (0xff3a3b3d), c.x + 3.4f);
    chrome.addColour (0.3, juce::Colour (0xfffbfbf9));
    chrome.addColour (0.55, juce::Colour (0xffa9aaac));
    g.setGradientFill (chrome);
    g.fillPath (lever);

    // Light falls from above: an up lever's tip shines, a down lever's tip sits in shade.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (up ? 0.0f : 0.35f), tipY,
                                                       juce::Colours::black.withAlpha (up ? 0.25f : 0.0f), c.y));
    g.fillPath (lever);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (lever, juce::PathStrokeType (0.4f));

    // Pivot ball where the lever leaves the bushing.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffe6e6e3), c.y - 3.0f, juce::Colour (0xff444547), c.y + 3.0f));
    g.fillEllipse (juce::Rectangle<float> (5.6f, 5.6f).withCentre (c));
}
} // namespace art
