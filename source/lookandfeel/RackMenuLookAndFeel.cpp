/*
 * Paints the pop-up menu's background and supplies its font.
 */
#include "lookandfeel/RackMenuLookAndFeel.h"

#include "lookandfeel/Rack.h"

void RackMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Only a colour set on this look-and-feel itself is used; without one the glass is black.
    const auto background = isColourSpecified (juce::PopupMenu::backgroundColourId)
                                ? findColour (juce::PopupMenu::backgroundColourId)
                                : juce::Colours::black;
    g.fillAll (background);

    const auto w = (float) width, h = (float) height;
    g.setColour (juce::Colours::black);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);
    g.setColour (Rack::lcdText.withAlpha ((juce::uint8) 0x26));
    // One point further in than the black rim, so the two strokes sit side by side.
    g.drawRect (juce::Rectangle<float> (1.0f, 1.0f, w - 2.0f, h - 2.0f), 1.0f);
}

juce::Font RackMenuLookAndFeel::getPopupMenuFont()
{
    return Rack::monoFont (14.0f);
}
