/*
 * Paints a toggle as an LED picture with an optional caption to its right. The constructor
 * resolves the two pictures for one colour to indices, so painting does no name lookup. Each paint
 * derives the LED from the toggle state, the inversion flag and the unplugged property found on
 * the button or a parent.
 */
#include "lookandfeel/LedToggleLookAndFeel.h"

#include "lookandfeel/Rack.h"
#include "lookandfeel/Unplugged.h"

namespace
{
constexpr int kLedX = 7;
constexpr int kLedSize = 14;
constexpr int kCaptionX = 29;
constexpr int kCaptionMargin = 6;
} // namespace

LedToggleLookAndFeel::LedToggleLookAndFeel (const ui::Assets& a, bool invert, const juce::String& colour)
    : assets (&a),
      inverted (invert),
      ledOn (a.indexOf ("led." + colour + ".on")),
      ledOff (a.indexOf ("led." + colour + ".off"))
{
}

void LedToggleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    // An inverted LED is lit when the toggle is off, but an unplugged one stays dark whichever way
    // it is wired.
    const auto lit = (button.getToggleState() != inverted) && ! ui::isUnplugged (button);
    const auto height = button.getHeight();

    g.setOpacity (1.0f);
    assets->draw (g, lit ? ledOn : ledOff, { (float) kLedX, (float) ((height - kLedSize) / 2) });

    const auto text = button.getButtonText();
    if (text.isEmpty())
        return;

    const auto colour = button.isColourSpecified (juce::ToggleButton::textColourId)
                            ? button.findColour (juce::ToggleButton::textColourId)
                            : Rack::silkscreen;
    g.setFont (Rack::uiFont (10.0f, 1.0f, 0.18f));
    g.setColour (colour.withAlpha (highlighted ? 1.0f : 0.85f));
    // Clamped so that a button narrower than 35 points gives an empty box, not a negative width.
    const auto width = juce::jmax (button.getWidth() - kCaptionX - kCaptionMargin, 0);
    g.drawFittedText (text.toUpperCase(), { kCaptionX, 0, width, height }, juce::Justification::centredLeft, 1, Rack::kTightestSqueeze);
}
