/*
 * Paints a waveform display from back to front: bezel, the model's phosphor image (left out when
 * unplugged), then the glass, all scaled from the component's width.
 */
#include "displays/PhosphorWaveScope.h"

#include "displays/PhosphorGlass.h"
#include "lookandfeel/Unplugged.h"

PhosphorWaveScope::PhosphorWaveScope (ui::Assets& a) : assets (a)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void PhosphorWaveScope::paint (juce::Graphics& g)
{
    const bool unplugged = ui::isUnplugged (*this);
    // The indices are looked up once, on the first paint, and reused afterwards.
    if (! looked)
    {
        bezel = assets.indexOf ("scope.bezel");
        glass = assets.indexOf ("scope.glass.wave");
        looked = true;
    }

    const auto k = (float) getWidth() / ui::kScopeHousingWidth;
    g.setOpacity (1.0f);
    assets.draw (g, bezel, {}, k);

    if (! unplugged)
        ui::drawPhosphorScreen (g, model.getScreen(), ui::phosphorGlassArea (k));

    g.setOpacity (1.0f);
    assets.draw (g, glass, {}, k);
}
