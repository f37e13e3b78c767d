#pragma once

#include <cstdlib>

#include <juce_graphics/juce_graphics.h>

namespace test
{
// Highest alpha among the pixels of a colour's RGB (within 4 per channel, alpha above 32)
// inside an area of device pixels; 0 when there are none.
inline int peakAlphaOf (const juce::Image& image, juce::Colour rgb, juce::Rectangle<int> devicePixels)
{
    int peak = 0;
    const auto area = devicePixels.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() > 32 && std::abs (c.getRed() - rgb.getRed()) <= 4
                && std::abs (c.getGreen() - rgb.getGreen()) <= 4 && std::abs (c.getBlue() - rgb.getBlue()) <= 4)
                peak = juce::jmax (peak, (int) c.getAlpha());
        }
    return peak;
}
} // namespace test
