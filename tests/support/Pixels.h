#pragma once

#include <algorithm>
#include <cstdlib>

#include <juce_graphics/juce_graphics.h>

namespace test
{
// How two images of one size differ: the pixels where any channel does, and the largest
// difference of a channel.
struct Difference
{
    int pixels = 0;
    int largest = 0;
};

// The largest difference of a channel between two colours.
inline int channelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}

inline Difference compareImages (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    Difference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto* p = pa.getPixelPointer (x, y);
            const auto* q = pb.getPixelPointer (x, y);
            int worst = 0;
            for (int c = 0; c < 4; ++c)
                worst = std::max (worst, std::abs ((int) p[c] - (int) q[c]));
            d.pixels += worst > 0 ? 1 : 0;
            d.largest = std::max (d.largest, worst);
        }
    return d;
}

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
