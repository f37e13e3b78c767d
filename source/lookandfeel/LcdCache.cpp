/*
 * Paints an LCD window by copying a stored image of it, which drawLcd renders on the first
 * request. Each call looks for an entry whose inputs all match, makes one if there is none, stamps
 * it with the running use count and copies it to the target. The stamps decide which entry goes
 * when the list is full.
 */
#include "lookandfeel/LcdCache.h"

#include <algorithm>
#include <cmath>

#include "lookandfeel/Rack.h"

namespace Rack
{
namespace
{
    // Room around the window for the glow and glyphs that overhang it, and the lip below.
    constexpr float kMargin = 2.0f;
} // namespace

void LcdCache::draw (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, const juce::Font& font,
                     juce::Justification justification, bool lit)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The negated comparison also turns away a NaN scale.
    if (! (scale >= 1.0f) || scale != std::round (scale) || area.isEmpty())
    {
        drawLcd (g, area, text, font, justification, lit);
        return;
    }

    ++uses;
    const auto flags = justification.getFlags();
    auto found = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) {
        return e.scale == scale && e.area == area && e.lit == lit && e.justification == flags && e.text == text
               && e.font == font;
    });

    if (found == entries.end())
    {
        // Evicts the entry used longest ago, so the list holds at most kMaxEntries images. Erasing
        // invalidates found, which is set again after the push.
        if (entries.size() >= kMaxEntries)
            entries.erase (std::min_element (entries.begin(), entries.end(),
                                             [] (const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; }));

        // Whole logical points: at a whole device scale they start on a device pixel.
        const auto covered = juce::Rectangle<float>::leftTopRightBottom (
            std::floor (area.getX() - kMargin), std::floor (area.getY() - kMargin),
            std::ceil (area.getRight() + kMargin), std::ceil (area.getBottom() + kMargin));
        // An area from x 0 to 40 is covered from -2 to 42, so at scale 2 the image is 88 pixels
        // wide.
        juce::Image image (juce::Image::ARGB, juce::roundToInt (covered.getWidth() * scale),
                           juce::roundToInt (covered.getHeight() * scale), true);
        {
            juce::Graphics ig (image);
            // Translation comes before scaling: at scale 2, x -2 lands on pixel 0 and x 0 on pixel
            // 4.
            ig.addTransform (juce::AffineTransform::translation (-covered.getX(), -covered.getY()).scaled (scale));
            drawLcd (ig, area, text, font, justification, lit);
        }
        entries.push_back ({ text, font, area, flags, lit, scale, covered, image, 0 });
        found = entries.end() - 1;
    }

    found->lastUse = uses;
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.drawImage (found->image, found->covered, juce::RectanglePlacement::stretchToFit);
}
} // namespace Rack
