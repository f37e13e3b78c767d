/*
 * Collects a font's name, style, height and spacing through a chain of modified copies, and builds
 * the juce::Font only at the implicit conversion. Each with-call leaves its source untouched, so a
 * shared base can be varied freely, but the returned copy has to be kept. From JUCE 8 on the whole
 * block compiles away and the library's own class answers to the name.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The framework we build on predates juce::FontOptions. This is the part of it Halcyra
// uses, so font code reads the same on either version; it turns into a juce::Font.
#if JUCE_MAJOR_VERSION < 8
namespace juce
{
class FontOptions
{
public:
    FontOptions() = default;
    explicit FontOptions (float fontHeight) : height (fontHeight) {}
    FontOptions (float fontHeight, int flags) : height (fontHeight), styleFlags (flags) {}
    FontOptions (const String& typefaceName, float fontHeight, int flags)
        : name (typefaceName), height (fontHeight), styleFlags (flags) {}

    [[nodiscard]] FontOptions withName (const String& x) const { auto o = *this; o.name = x; return o; }
    [[nodiscard]] FontOptions withStyle (const String& x) const { auto o = *this; o.style = x; return o; }
    [[nodiscard]] FontOptions withHeight (float x) const { auto o = *this; o.height = x; return o; }
    [[nodiscard]] FontOptions withHorizontalScale (float x) const { auto o = *this; o.horizontalScale = x; return o; }
    [[nodiscard]] FontOptions withKerningFactor (float x) const { auto o = *this; o.kerning = x; return o; }

    const String& getName() const noexcept { return name; }
    const String& getStyle() const noexcept { return style; }
    float getHeight() const noexcept { return height; }
    float getHorizontalScale() const noexcept { return horizontalScale; }
    float getKerningFactor() const noexcept { return kerning; }

    operator Font() const
    {
        // The flags go into the constructor first, so a style name set below replaces the bold or
        // italic they chose. An empty name selects the default sans-serif face.
        Font font (name.isEmpty() ? Font::getDefaultSansSerifFontName() : name, height, styleFlags);
        if (style.isNotEmpty())
            font.setTypefaceStyle (style);
        return font.withHorizontalScale (horizontalScale).withExtraKerningFactor (kerning);
    }

private:
    String name;
    String style;
    float height = 14.0f;
    int styleFlags = Font::plain;
    float horizontalScale = 1.0f;
    float kerning = 0.0f;
};
} // namespace juce
#endif
