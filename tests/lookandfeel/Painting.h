#pragma once

#include <cmath>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/AssetStore.h"
#include "assets/EmbeddedResources.h"

// Helpers for look-and-feel tests: paint a component at a device scale and compare the
// result with the artwork's own pixels.
namespace lnftest
{
// Paints the component and its children into a transparent image at a device scale.
inline juce::Image paint (juce::Component& component, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

// Writes the picture where a developer can look at it; tests never read it back.
inline void save (const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("halcyra-lookandfeel");
    dir.createDirectory();
    auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
}

// Largest channel difference between a source region and the painted image at a device
// offset, over the source pixels that pass the filter.
inline int worstDifference (const juce::Image& painted, juce::Point<int> at, const juce::Image& source,
                            juce::Rectangle<int> region, const std::function<bool (int, int)>& include)
{
    int worst = 0;
    for (int y = 0; y < region.getHeight(); ++y)
        for (int x = 0; x < region.getWidth(); ++x)
            if (include (x, y))
                worst = juce::jmax (worst, channelDistance (painted.getPixelAt (at.x + x, at.y + y),
                                                            source.getPixelAt (region.getX() + x, region.getY() + y)));
    return worst;
}

// Paints over a backdrop that varies in every channel, so that a pixel blended where it
// should be copied, or drawn a pixel off, changes the result. The image covers area (in
// points) at a device scale; the drawing's origin is at (0, 0) of those points.
inline juce::Image paintOverBackdrop (float scale, juce::Rectangle<int> area,
                                      const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) area.getWidth() * scale),
                       juce::roundToInt ((float) area.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
    const auto box = area.toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2070d0), box.getTopLeft(), juce::Colour (0xffe09030),
                                             box.getBottomRight(), false));
    g.fillRect (box);
    g.setOpacity (1.0f);
    draw (g);
    return image;
}

// Largest channel difference between two images of one size.
inline int worstChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            worst = juce::jmax (worst, channelDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)));
    return worst;
}

// The embedded manifest over a loader the test chooses.
inline ui::AssetStore storeWith (ui::AssetStore::Loader loader)
{
    return ui::AssetStore (ui::Manifest::parse (ui::embeddedManifestText()), std::move (loader));
}
} // namespace lnftest
