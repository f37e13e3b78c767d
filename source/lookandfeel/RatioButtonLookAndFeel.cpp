/*
 * Draws a selector button in two steps, the plate and then its lettering. Both read the same
 * state: held beats on, and an unplugged parent makes an on button look off. The plate goes
 * through a ScaledArt member, which keeps the resized image for later paints.
 */
#include "lookandfeel/RatioButtonLookAndFeel.h"

#include "lookandfeel/ArtScale.h"
#include "lookandfeel/Rack.h"
#include "lookandfeel/Unplugged.h"

namespace
{
constexpr int kWideFrom = 50;
const juce::Colour kGlow { 0x80FFDCB4 };
const juce::Colour kLitText { 0xFFFFF4E6 };
const juce::Colour kHoverText { 0xFFC4BFB4 };
const juce::Colour kDarkText { 0xFFA09B91 };
} // namespace

// The assets pointer must stay declared ahead of scaledPlates, whose initialiser dereferences it.
// Each Plate list follows the field order down, on, off.
RatioButtonLookAndFeel::RatioButtonLookAndFeel (const ui::Assets& a)
    : assets (&a),
      narrow { a.indexOf ("button.selector.down"), a.indexOf ("button.selector.on"), a.indexOf ("button.selector.off") },
      wide { a.indexOf ("button.selector.wide.down"), a.indexOf ("button.selector.wide.on"),
             a.indexOf ("button.selector.wide.off") }
{
}

void RatioButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool, bool down)
{
    const auto& plate = button.getWidth() >= kWideFrom ? wide : narrow;
    const auto index = down ? plate.down
                            : (button.getToggleState() && ! ui::isUnplugged (button) ? plate.on : plate.off);

    // ScaledArt sets full opacity itself only when it copies a cached image; a direct draw starts
    // from the state left here.
    g.setOpacity (1.0f);
    scaledPlates.draw (g, index, ui::artScale (assets->info (index), (float) button.getWidth()));
}

void RatioButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto lit = button.getToggleState() && ! down && ! ui::isUnplugged (button);
    const auto area = button.getLocalBounds().translated (0, down ? 1 : 0);
    const auto text = button.getButtonText();

    g.setFont (Rack::uiFont (10.0f, 1.0f, 0.0f));
    if (lit)
    {
        // The half-transparent glow goes down first, one point lower, so that the bright text lies
        // over it.
        g.setColour (kGlow);
        g.drawFittedText (text, area.translated (0, 1), juce::Justification::centred, 1, Rack::kTightestSqueeze);
        g.setColour (kLitText);
    }
    else
    {
        g.setColour (highlighted ? kHoverText : kDarkText);
    }
    g.drawFittedText (text, area, juce::Justification::centred, 1, Rack::kTightestSqueeze);
}
