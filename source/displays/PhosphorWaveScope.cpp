/*
 * Paints the waveform scope in one composite pass when that succeeds, and otherwise as bezel,
 * trace and glass in turn, leaving the trace out while unplugged.
 */
#include "displays/PhosphorWaveScope.h"

#include "lookandfeel/Unplugged.h"

PhosphorWaveScope::PhosphorWaveScope (ui::Assets& a) : PhosphorHousing (a, "scope.glass.wave") {}

void PhosphorWaveScope::paint (juce::Graphics& g)
{
    const bool unplugged = ui::isUnplugged (*this);
    findArt();

    if (! unplugged && composite.draw (g, *this, 0, getHeight(), backdrop, glassView, model.getScreen(), assets, glass))
        return;

    // An unplugged scope comes straight here, since the test above skips the composite.
    const auto k = unitScale();
    backdrop.draw (g, *this, assets, bezel);

    if (! unplugged)
        glassView.draw (g, model.getScreen(), ui::phosphorGlassArea (k));

    g.setOpacity (1.0f);
    assets.draw (g, glass, {}, k);
    backdrop.update (*this, assets, bezel);
}
