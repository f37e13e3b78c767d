/*
 * Paints a push-button in two passes, a plate picture and then its lettering. Both passes read the
 * toggle and pressed states separately, so their rules have to agree: a held button shows the
 * pressed plate with unlit lettering, even when it is toggled on.
 */
#include "lookandfeel/LitButtonLookAndFeel.h"

#include "lookandfeel/ArtScale.h"
#include "lookandfeel/Rack.h"

namespace
{
const juce::Colour kOnText { 0xFF3A1A00 };
const juce::Colour kHoverText { 0xFF8A867C };
const juce::Colour kOffText { 0xFF6A675F };
} // namespace

LitButtonLookAndFeel::LitButtonLookAndFeel (const ui::Assets& a)
    : assets (&a),
      plateDown (a.indexOf ("button.lit.down")),
      plateOn (a.indexOf ("button.lit.on")),
      plateOff (a.indexOf ("button.lit.off"))
{
}

void LitButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool, bool down)
{
    // Pressed is tested first, so it hides the on state until release.
    const auto index = down ? plateDown : (button.getToggleState() ? plateOn : plateOff);
    g.setOpacity (1.0f);
    assets->draw (g, index, {}, ui::artScale (assets->info (index), (float) button.getWidth()));
}

void LitButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto on = button.getToggleState() && ! down;
    g.setFont (Rack::uiFont (10.5f, 1.0f, 0.14f));
    g.setColour (on ? kOnText : (highlighted ? kHoverText : kOffText));
    // The lettering drops one point with the pressed plate and stays on one line, squeezed if
    // needed.
    g.drawFittedText (button.getButtonText().toUpperCase(), button.getLocalBounds().translated (0, down ? 1 : 0),
                      juce::Justification::centred, 1, Rack::kTightestSqueeze);
}
