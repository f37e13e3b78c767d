#include "displays/DisplayBackdrop.h"

#include <cmath>

#include "displays/PhosphorGlass.h"

namespace ui
{
namespace
{
bool everyPixelOpaque (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 255)
                return false;
    return true;
}
} // namespace

bool DisplayBackdrop::isLeftToDisplay (const juce::Component& display) noexcept
{
    // The framework's own test for leaving a child's area out of its parent's paint.
    return display.isOpaque() && display.getAlpha() >= 1.0f && ! display.isTransformed();
}

void DisplayBackdrop::paintModuleBeneath (juce::Graphics& g, juce::Component& display)
{
    auto* module = display.getParentComponent();
    if (module == nullptr)
        return;
    // As the framework paints the module: in its own coordinates, clipped to the display.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (-display.getPosition());
    if (g.reduceClipRegion (display.getBounds()))
        module->paint (g);
}

void DisplayBackdrop::drawBezel (juce::Graphics& g, const juce::Component& display, const Assets& assets, int bezel)
{
    g.setOpacity (1.0f);
    assets.draw (g, bezel, {}, (float) display.getWidth() / kScopeHousingWidth);
}

void DisplayBackdrop::draw (juce::Graphics& g, juce::Component& display, const Assets& assets, int bezel)
{
    if (! isLeftToDisplay (display))
    {
        drawBezel (g, display, assets, bezel);
        return;
    }

    if (const auto* picture = pictureFor (g, display))
    {
        g.setOpacity (1.0f);
        g.drawImageAt (*picture, 0, 0);
        return;
    }
    // At another density (a drag picture, a high-density screen) it is painted afresh.
    paintModuleBeneath (g, display);
    drawBezel (g, display, assets, bezel);
}

const juce::Image* DisplayBackdrop::pictureFor (juce::Graphics& g, const juce::Component& display) const noexcept
{
    if (std::abs (g.getInternalContext().getPhysicalPixelScaleFactor() - 1.0f) >= 1.0e-4f)
        return nullptr;
    if (isLeftToDisplay (display))
        return cached.isValid() ? &cached : nullptr;
    // A dimmed display is painted into a clear layer of its own, which the framework then
    // blends over the module: there the bezel alone lies beneath the glow.
    return display.getAlpha() < 1.0f && bezelAlone.isValid() ? &bezelAlone : nullptr;
}

void DisplayBackdrop::update (juce::Component& display, const Assets& assets, int bezel)
{
    if (checked || display.getWidth() <= 0 || display.getHeight() <= 0)
        return;
    checked = true;

    bezelAlone = juce::Image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (bezelAlone);
        drawBezel (g, display, assets, bezel);
    }
    if (display.getParentComponent() == nullptr)
        return;

    juce::Image picture (juce::Image::ARGB, display.getWidth(), display.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (picture);
        paintModuleBeneath (g, display);
    }
    // Where the faceplate lets anything through, what lies under the module shows, and
    // the display stays transparent.
    if (! everyPixelOpaque (picture))
        return;
    {
        juce::Graphics g (picture);
        drawBezel (g, display, assets, bezel);
    }
    cached = picture;
    followAlpha (display);
}

void DisplayBackdrop::forget (juce::Component& display)
{
    cached = {};
    bezelAlone = {};
    checked = false;
    display.setOpaque (false);
}

void DisplayBackdrop::followAlpha (juce::Component& display)
{
    display.setOpaque (cached.isValid() && display.getAlpha() >= 1.0f);
}
} // namespace ui
