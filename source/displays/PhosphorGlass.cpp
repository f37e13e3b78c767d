/*
 * Scales the fixed glass rectangle and draws the screen's image into it, putting off rendering
 * until a paint needs it.
 */
#include "displays/PhosphorGlass.h"

namespace ui
{
juce::Rectangle<float> phosphorGlassArea (float k) noexcept
{
    return { 5.0f * k, 5.0f * k, 160.0f * k, 85.0f * k };
}

void drawPhosphorScreen (juce::Graphics& g, PhosphorScreen& screen, juce::Rectangle<float> glass)
{
    if (screen.dirty)
        screen.render();
    if (! screen.hasContent())
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    // drawImage uses the context's current opacity, so it is set here rather than inherited.
    g.setOpacity (1.0f);
    g.drawImage (screen.getImage(), glass, juce::RectanglePlacement::stretchToFit);
}
} // namespace ui
