#include "displays/GlassComposite.h"

#include <cstring>

#include "displays/PhosphorKernels.h"

namespace ui
{
bool GlassComposite::draw (juce::Graphics& g, const juce::Component& display, int top, int bottom,
                           const DisplayBackdrop& backdrop, PhosphorGlass& glassView, PhosphorScreen& screen,
                           const Assets& assets, int glassArt)
{
    const auto* beneath = backdrop.pictureFor (g, display);
    const auto* art = assets.info (glassArt);
    if (beneath == nullptr || art == nullptr || display.getWidth() != (int) kScopeHousingWidth)
        return false;
    // The glass art drawn one to one over the glass rectangle, as the framework would draw it.
    const juce::Rectangle<int> glassRect (art->x, art->y, art->w, art->h);
    const auto glassImage = assets.image (glassArt, 1.0f);
    if (glassRect != phosphorGlassArea (1.0f).toNearestInt() || glassImage.getFormat() != juce::Image::ARGB
        || glassImage.getBounds() != glassRect.withZeroOrigin() || beneath->getBounds() != display.getLocalBounds())
        return false;

    const juce::Image* glow = nullptr;
    if (! glassView.prepareToCompose (g, screen, glassRect.toFloat(), glow))
        return false;

    const auto area = g.getClipBounds().getIntersection (display.getLocalBounds().withTop (top).withBottom (bottom));
    if (area.isEmpty())
        return true;
    if (composed.getBounds() != beneath->getBounds())
        composed = juce::Image (juce::Image::ARGB, beneath->getWidth(), beneath->getHeight(), false,
                                juce::SoftwareImageType());
    {
        const juce::Image::BitmapData under (*beneath, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData glowing (glow != nullptr ? *glow : *beneath, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData over (glassImage, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out (composed, juce::Image::BitmapData::writeOnly);
        const auto inGlass = area.getIntersection (glassRect);
        const auto row = [] (const juce::Image::BitmapData& data, int y) {
            return reinterpret_cast<const juce::uint32*> (data.getLinePointer (y));
        };
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            auto* line = reinterpret_cast<juce::uint32*> (out.getLinePointer (y));
            std::memcpy (line + area.getX(), row (under, y) + area.getX(), (size_t) area.getWidth() * sizeof (juce::uint32));
            if (inGlass.isEmpty() || y < inGlass.getY() || y >= inGlass.getBottom())
                continue;
            const int gx = inGlass.getX() - glassRect.getX(), gy = y - glassRect.getY();
            phosphor::composeRow (row (under, y) + inGlass.getX(), glow != nullptr ? row (glowing, gy) + gx : nullptr,
                                  row (over, gy) + gx, line + inGlass.getX(), inGlass.getWidth());
        }
    }

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);
    g.setOpacity (1.0f);
    g.drawImageAt (composed, 0, 0);
    return true;
}
} // namespace ui
