/*
 * Paints a toggle button from paired lit and dark bitmaps. The constructor resolves the artwork
 * indices once, and the paint call picks from the pairs by the toggle state. The badge origin also
 * positions the legend, so moving the badge moves both.
 */
#include "lookandfeel/ZapSwitchLookAndFeel.h"

#include "lookandfeel/ArtScale.h"
#include "lookandfeel/Rack.h"

namespace
{
constexpr int kLedX = 42;
constexpr int kLedHalf = 7;
constexpr int kLegendAfterBadge = 162;
} // namespace

ZapSwitchLookAndFeel::ZapSwitchLookAndFeel (const ui::Assets& a)
    : assets (&a),
      batUp (a.indexOf ("toggle.bat.up")),
      batDown (a.indexOf ("toggle.bat.down")),
      ledOn (a.indexOf ("led.green.on")),
      ledOff (a.indexOf ("led.green.off")),
      badgeOn (a.indexOf ("zap.badge.on")),
      badgeOff (a.indexOf ("zap.badge.off"))
{
}

void ZapSwitchLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto on = button.getToggleState();
    const auto width = button.getWidth();
    const auto height = button.getHeight();

    g.setOpacity (1.0f);
    assets->draw (g, on ? batUp : batDown, { 0.0f, (float) ((height - ui::kBatSwitchHeight) / 2) });
    // Centres by whole points: a button 40 high puts the LED's top at 20 - 7 = 13.
    assets->draw (g, on ? ledOn : ledOff, { (float) kLedX, (float) (height / 2 - kLedHalf) });
    assets->draw (g, on ? badgeOn : badgeOff, badgeOrigin.toFloat());

    const auto legendX = badgeOrigin.x + kLegendAfterBadge;
    g.setFont (Rack::uiFont (11.0f, 1.0f, 0.18f));
    g.setColour (Rack::silkscreen.withAlpha (highlighted ? 1.0f : 0.9f));
    // A button that ends before legendX gets a legend width of 0, not a negative one.
    g.drawFittedText ("MODE", { legendX, 0, juce::jmax (width - legendX, 0), height }, juce::Justification::centredLeft, 1, Rack::kTightestSqueeze);
}
