/*
 * Paints the imager in layers: backdrop, phosphor glow, correlation indicator and glass art. The
 * composite takes the rows above the indicator when it can, and the layered path fills whatever is
 * left, or the whole display when it cannot. repaintTrace requests both the trace's area and the
 * indicator's strip, and paint clears the strip's pending record.
 */
#include "displays/PhosphorImager.h"

#include <cmath>

#include "lookandfeel/Rack.h"
#include "lookandfeel/Unplugged.h"

namespace
{
constexpr float kCentreX = 85.0f; // housing units: the goniometer's axis
constexpr float kHalfSpan = 40.0f;
const juce::Colour kAntiPhase { 0xffff4a33 };

// Only the upper end is limited, so share must not be negative; paint ensures this by drawing the
// indicator only for activity above 0.
juce::uint8 alphaOf (float share) noexcept
{
    return (juce::uint8) juce::jmin (255, juce::roundToInt (share * 255.0f));
}
} // namespace

PhosphorImager::PhosphorImager (ui::Assets& a) : PhosphorHousing (a, "scope.glass.imager") {}

void PhosphorImager::paint (juce::Graphics& g)
{
    pendingStrip = {};
    const bool unplugged = ui::isUnplugged (*this);
    findArt();

    // Above the correlation indicator, which lies between glow and glass, in one pass.
    juce::Graphics::ScopedSaveState below (g);
    const auto strip = indicatorStrip().getY();
    // The clip is cut only after the composite succeeds; if nothing of it remains below the
    // strip's top, the paint is done.
    if (! unplugged && composite.draw (g, *this, 0, strip, backdrop, glassView, model.getScreen(), assets, glass)
        && ! g.reduceClipRegion (getLocalBounds().withTop (strip)))
        return;

    const auto k = unitScale();
    backdrop.draw (g, *this, assets, bezel);

    if (! unplugged)
    {
        // Restores the clip and the indicator's colour before the glass art is drawn over
        // everything.
        juce::Graphics::ScopedSaveState state (g);
        const auto area = ui::phosphorGlassArea (k);
        g.reduceClipRegion (area.getSmallestIntegerContainer());
        glassView.draw (g, model.getScreen(), area);
        if (model.getActivity() > 0.0f)
            drawCorrelation (g, k);
    }

    g.setOpacity (1.0f);
    assets.draw (g, glass, {}, k);
    backdrop.update (*this, assets, bezel);
}

juce::Rectangle<int> PhosphorImager::indicatorStrip() const noexcept
{
    // Both ends of the bar with the needle's halo around them, in housing units.
    constexpr float left = kCentreX - kHalfSpan - 2.6f, top = 82.4f;
    constexpr float width = 2.0f * (kHalfSpan + 2.6f), height = 5.2f;
    const auto k = unitScale();
    // At k = 1 the bar and halo span 42.4 to 127.6 by 82.4 to 87.6, which becomes pixels 41 to 129
    // by 81 to 89.
    return juce::Rectangle<float> (left * k, top * k, width * k, height * k).expanded (1.0f).getSmallestIntegerContainer();
}

void PhosphorImager::repaintTrace()
{
    askForTrace();
    pendingStrip = indicatorStrip();
    repaint (pendingStrip);
}

void PhosphorImager::drawCorrelation (juce::Graphics& g, float k) const
{
    const auto activity = model.getActivity();
    const auto u = (float) juce::jlimit (-1.0, 1.0, model.getCorrelation());
    // The bar runs from the centre to the needle: u = -0.5 puts x at 65, with left = 65 and width
    // = 20. Redness is then 0.75, and it reaches 1 at u = -2/3.
    const auto x = kCentreX + kHalfSpan * u;
    const auto left = juce::jmin (x, kCentreX);
    const auto width = std::abs (x - kCentreX);

    auto core = Rack::phosphor;
    auto halo = Rack::phosphorGlow;
    if (u < 0.0f)
    {
        // Towards anti-phase the indicator turns red.
        const auto redness = juce::jmin (1.0f, -1.5f * u);
        core = core.interpolatedWith (kAntiPhase, redness);
        halo = halo.interpolatedWith (kAntiPhase, redness);
    }

    const auto fill = [&] (juce::Colour colour, float l, float t, float w, float h, float corner) {
        g.setColour (colour);
        g.fillRoundedRectangle (l * k, t * k, w * k, h * k, corner * k);
    };

    const auto bodyAlpha = alphaOf (0.35f * activity);
    // Painted from back to front, all centred on y = 85, with the padding at each end equal to the
    // corner radius so the ends are round. The needle's 2.6 is the furthest reach; indicatorStrip
    // uses the same number, so the two must change together or repaints would miss the edge.
    fill (halo.withAlpha (alphaOf (0.16f * activity)), left - 2.2f, 82.8f, width + 4.4f, 4.4f, 2.2f);
    fill (halo.withAlpha (bodyAlpha), left - 1.1f, 83.9f, width + 2.2f, 2.2f, 1.1f);
    fill (core.withAlpha (alphaOf (0.85f * activity)), left - 0.5f, 84.5f, width + 1.0f, 1.0f, 0.5f);
    fill (halo.withAlpha (bodyAlpha), x - 2.6f, 82.4f, 5.2f, 5.2f, 2.6f);
    fill (core.interpolatedWith (juce::Colours::white, 0.5f).withAlpha (alphaOf (activity)), x - 1.1f, 83.9f, 2.2f,
          2.2f, 1.1f);
}
