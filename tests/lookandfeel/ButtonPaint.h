#pragma once

#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"
#include "support/Pixels.h"

// Paints buttons the way the editor does, at device scale 2 (the artwork's own density),
// and compares what lands in logical areas.
namespace buttonpaint
{
constexpr int kScale = 2;

inline juce::Image blank (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width * kScale, height * kScale, true);
}

// The button in the given mouse state, through its own look-and-feel.
inline juce::Image paint (juce::Button& button, juce::Button::ButtonState state = juce::Button::buttonNormal)
{
    button.setState (state);
    auto image = blank (button.getWidth(), button.getHeight());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) kScale));
    button.paintEntireComponent (g, false);
    return image;
}

// One asset alone, as ui::Assets draws it.
inline juce::Image reference (const ui::Assets& assets, const juce::String& name, juce::Point<float> origin,
                              int width, int height, float scale = 1.0f)
{
    auto image = blank (width, height);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) kScale));
    assets.draw (g, assets.indexOf (name), origin, scale);
    return image;
}

inline juce::Rectangle<int> device (juce::Rectangle<int> logical) { return logical * kScale; }

// True when both images hold the same pixels inside the logical area.
inline bool sameIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> logical)
{
    const auto area = device (logical).getIntersection (a.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Device pixels that differ between two paintings: where text or a glyph went.
inline std::optional<juce::Rectangle<int>> inkBetween (const juce::Image& a, const juce::Image& b)
{
    std::optional<juce::Rectangle<int>> box;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                box = box ? box->getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
    return box;
}

// Non-transparent device pixels inside a logical area.
inline std::optional<juce::Rectangle<int>> ink (const juce::Image& image, juce::Rectangle<int> logical)
{
    const auto found = inkBetween (image.getClippedImage (device (logical)), blank (logical.getWidth(), logical.getHeight()));
    if (! found)
        return std::nullopt;
    return *found + device (logical).getPosition();
}

// Highest alpha among pixels of the given RGB inside a logical area (0 when none).
inline int peakAlphaOf (const juce::Image& image, juce::Colour rgb, juce::Rectangle<int> logical)
{
    return test::peakAlphaOf (image, rgb, device (logical));
}

// Runs of device columns holding ink inside a logical area: the letters of a spaced legend.
inline int inkRuns (const juce::Image& image, juce::Rectangle<int> logical)
{
    const auto area = device (logical).getIntersection (image.getBounds());
    int runs = 0;
    bool inRun = false;
    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        bool any = false;
        for (int y = area.getY(); y < area.getBottom() && ! any; ++y)
            any = image.getPixelAt (x, y).getAlpha() > 40;
        runs += any && ! inRun ? 1 : 0;
        inRun = any;
    }
    return runs;
}

inline int count (const juce::Image& image, juce::Colour exact)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y) == exact ? 1 : 0;
    return n;
}

inline bool contains (const juce::Image& image, juce::Colour exact, juce::Rectangle<int> logical)
{
    const auto area = device (logical).getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) == exact)
                return true;
    return false;
}

// With HALCYRA_KEEP_PICTURES set, writes the picture to the temp folder to look at.
inline void keep (const juce::Image& image, const juce::String& name)
{
    if (! juce::SystemStats::getEnvironmentVariable ("HALCYRA_KEEP_PICTURES", {}).isNotEmpty())
        return;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("halcyra-buttons").getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// A module that is being lifted: its children draw switched off.
struct UnpluggedParent : juce::Component
{
    UnpluggedParent() { getProperties().set ("rackUnplugged", true); }
};
} // namespace buttonpaint
