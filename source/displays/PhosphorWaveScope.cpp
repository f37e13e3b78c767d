#include "displays/PhosphorWaveScope.h"

#include "lookandfeel/Unplugged.h"

PhosphorWaveScope::PhosphorWaveScope (ui::Assets& a) : assets (a)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void PhosphorWaveScope::paint (juce::Graphics& g)
{
    const bool unplugged = ui::isUnplugged (*this);
    if (! looked)
    {
        bezel = assets.indexOf ("scope.bezel");
        glass = assets.indexOf ("scope.glass.wave");
        looked = true;
    }

    if (! unplugged && composite.draw (g, *this, 0, getHeight(), backdrop, glassView, model.getScreen(), assets, glass))
        return;

    const auto k = unitScale();
    backdrop.draw (g, *this, assets, bezel);

    if (! unplugged)
        glassView.draw (g, model.getScreen(), ui::phosphorGlassArea (k));

    g.setOpacity (1.0f);
    assets.draw (g, glass, {}, k);
    backdrop.update (*this, assets, bezel);
}

void PhosphorWaveScope::repaintTrace()
{
    model.getScreen().dirty = true; // rendered once, in the paint this asks for
    repaint (glassView.ask (model.getScreen(), unitScale()));
}

void PhosphorWaveScope::followTrace()
{
    const auto area = glassView.follow (model.getScreen(), unitScale());
    if (! area.isEmpty())
        repaint (area);
}
