/*
 * Merges backdrop, glow and glass art in memory, then hands the framework one finished image. The
 * checks that the pictures line up come first, and each failure returns before anything is
 * painted. Rows are then built only inside the clip, either straight into an ARGB image or through
 * a scratch row converted to RGB. Both images persist between calls, so their pixels outside the
 * current area may be stale.
 */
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
    // The row loop reads the art as four-byte pixels counted from its own corner, so another
    // format or size would give wrong pixels or run past a row.
    if (glassRect != phosphorGlassArea (1.0f).toNearestInt() || glassImage.getFormat() != juce::Image::ARGB
        || glassImage.getBounds() != glassRect.withZeroOrigin() || beneath->getBounds() != display.getLocalBounds())
        return false;

    const juce::Image* glow = nullptr;
    if (! glassView.prepareToCompose (g, screen, glassRect.toFloat(), glow))
        return false;

    const auto area = g.getClipBounds().getIntersection (display.getLocalBounds().withTop (top).withBottom (bottom));
    // Nothing to paint still counts as handled; false would report that the pictures do not line
    // up.
    if (area.isEmpty())
        return true;
    const bool opaque = backdrop.isOpaque (beneath);
    auto& target = opaque ? opaqueComposed : composed;
    if (target.getBounds() != beneath->getBounds())
    {
        // Left uncleared, because the loop writes every pixel of the area and the clip set before
        // drawing hides the rest.
        target = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, beneath->getWidth(), beneath->getHeight(),
                              false, juce::SoftwareImageType());
        composedRow.assign ((size_t) beneath->getWidth(), 0u);
    }
    {
        const juce::Image::BitmapData under (*beneath, juce::Image::BitmapData::readOnly);
        // Without a glow the backdrop only stands in to construct this; its rows are then never
        // read.
        const juce::Image::BitmapData glowing (glow != nullptr ? *glow : *beneath, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData over (glassImage, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out (target, juce::Image::BitmapData::writeOnly);
        const auto inGlass = area.getIntersection (glassRect);
        const auto row = [] (const juce::Image::BitmapData& data, int y) {
            return reinterpret_cast<const juce::uint32*> (data.getLinePointer (y));
        };
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            auto* line = opaque ? composedRow.data() : reinterpret_cast<juce::uint32*> (out.getLinePointer (y));
            std::memcpy (line + area.getX(), row (under, y) + area.getX(), (size_t) area.getWidth() * sizeof (juce::uint32));
            if (! inGlass.isEmpty() && y >= inGlass.getY() && y < inGlass.getBottom())
            {
                // Glow and art are indexed from the glass corner, the backdrop from the display's:
                // with the glass at column 10 and the clip starting at 25, gx is 15.
                const int gx = inGlass.getX() - glassRect.getX(), gy = y - glassRect.getY();
                phosphor::composeRow (row (under, y) + inGlass.getX(), glow != nullptr ? row (glowing, gy) + gx : nullptr,
                                      row (over, gy) + gx, line + inGlass.getX(), inGlass.getWidth());
            }
            if (! opaque)
                continue;
            // A PixelARGB in memory is its 0xAARRGGBB in native byte order.
            const auto* argb = reinterpret_cast<const juce::PixelARGB*> (line);
            auto* rgb = out.getLinePointer (y) + area.getX() * out.pixelStride;
            for (int x = area.getX(); x < area.getRight(); ++x, rgb += out.pixelStride)
                reinterpret_cast<juce::PixelRGB*> (rgb)->set (argb[x]);
        }
    }

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);
    g.setOpacity (1.0f);
    g.drawImageAt (target, 0, 0);
    return true;
}
} // namespace ui
