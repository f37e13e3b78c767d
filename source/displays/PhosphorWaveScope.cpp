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

    const auto k = unitScale();
    g.setOpacity (1.0f);
    assets.draw (g, bezel, {}, k);

    if (! unplugged)
        glassView.draw (g, model.getScreen(), ui::phosphorGlassArea (k));

    g.setOpacity (1.0f);
    assets.draw (g, glass, {}, k);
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
