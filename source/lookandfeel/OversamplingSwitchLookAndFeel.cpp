/*
 * Paints a toggle as a title, a two-position switch picture and two legends, one for each
 * position. The toggle state picks both the picture and the legend that stays bright, so the two
 * cannot disagree. Columns are fixed, while everything but the title hangs from a top edge that
 * centres the switch in the button's height.
 */
#include "lookandfeel/OversamplingSwitchLookAndFeel.h"

#include "lookandfeel/ArtScale.h"
#include "lookandfeel/Rack.h"

namespace
{
constexpr int kBatX = 96;
constexpr int kTitleWidth = 88;
constexpr int kLegendX = 134;
constexpr float kUnselectedAlpha = 0.35f;
} // namespace

OversamplingSwitchLookAndFeel::OversamplingSwitchLookAndFeel (const ui::Assets& a)
    : assets (&a), batUp (a.indexOf ("toggle.bat.up")), batDown (a.indexOf ("toggle.bat.down"))
{
}

void OversamplingSwitchLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                                      bool)
{
    const auto fourTimes = button.getToggleState();
    // Hovering brightens the title and the selected legend; the unselected legend stays at its own
    // dim level.
    const auto alpha = highlighted ? 1.0f : 0.9f;
    const auto height = button.getHeight();
    const auto top = (height - ui::kBatSwitchHeight) / 2;

    g.setFont (Rack::uiFont (10.0f, 1.0f, 0.18f));
    g.setColour (Rack::silkscreen.withAlpha (alpha));
    // Wider than its 88 points in some bold sans faces: squeezed to fit, never cut.
    g.drawFittedText ("OVERSAMPLING", { 0, 0, kTitleWidth, height }, juce::Justification::centredRight, 1, Rack::kTightestSqueeze);

    g.setOpacity (1.0f);
    assets->draw (g, fourTimes ? batDown : batUp, { (float) kBatX, (float) top });

    // Off gives 2X the full alpha and 4X 0.35; on swaps them.
    g.setColour (Rack::silkscreen.withAlpha (fourTimes ? kUnselectedAlpha : alpha));
    g.drawFittedText ("2X", { kLegendX, top + 2, 24, 14 }, juce::Justification::centredLeft, 1, Rack::kTightestSqueeze);
    g.setColour (Rack::silkscreen.withAlpha (fourTimes ? alpha : kUnselectedAlpha));
    g.drawFittedText ("4X", { kLegendX, top + 30, 24, 14 }, juce::Justification::centredLeft, 1, Rack::kTightestSqueeze);
}
