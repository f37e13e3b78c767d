#pragma once

#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace Rack
{
// LCD windows rendered once into images at the device scale and copied afterwards. A lit
// window draws its glyphs three times (two glow passes and the text), which costs more
// than the rest of a knob; a read-out changes only when its value does. An entry is found
// by everything that changes its pixels. At a fractional device scale, where a window's
// edges do not fall on device pixels, the window is drawn directly.
class LcdCache
{
public:
    // Draws what Rack::drawLcd draws with the same arguments.
    void draw (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, const juce::Font& font,
               juce::Justification justification, bool lit);

    static constexpr size_t kMaxEntries = 32;

private:
    struct Entry
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> area;
        int justification;
        bool lit;
        float scale;
        juce::Rectangle<float> covered; // the image's logical bounds
        juce::Image image;
        juce::uint32 lastUse;
    };

    std::vector<Entry> entries;
    juce::uint32 uses = 0;
};
} // namespace Rack
