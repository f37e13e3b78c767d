/*
 * Builds the two shared fonts and paints the LCD window. The window is layered from the back:
 * fill, rim, lip, then either glowing text or a sheen of bare glass. Text is measured before
 * drawing so that an overlong line is narrowed to its box.
 */
#include "lookandfeel/Rack.h"

#include "compat/FontOptions.h"

namespace Rack
{
namespace
{
    constexpr float kCornerRadius = 2.0f;
    constexpr float kTextInset = 4.0f;
    constexpr juce::uint8 kGlowAlpha = 0x47;

    float lineWidth (const juce::String& text, const juce::Font& font)
    {
        // Measures laid-out glyphs, with whitespace counted, so that spaces in a read-out take up
        // room too.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    }
} // namespace

juce::Font monoFont (float height)
{
    const juce::Font base = juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain);
    return base.withHeight (height);
}

juce::Font uiFont (float height, float horizontalScale, float kerning)
{
    return juce::FontOptions (14.0f, juce::Font::plain)
        .withHeight (height)
        .withStyle ("Bold")
        .withHorizontalScale (horizontalScale)
        .withKerningFactor (kerning);
}

void drawLcd (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
              const juce::Font& font, juce::Justification justification, bool lit)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (lcdBg);
    g.fillRoundedRectangle (area, kCornerRadius);

    g.setColour (juce::Colours::black);
    // The half-point inset puts the one-point stroke wholly inside the area; the clamps keep tiny
    // windows from getting negative sizes.
    g.drawRoundedRectangle ({ x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) },
                            kCornerRadius, 1.0f);

    if (w - 2.0f > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0D));
        g.drawHorizontalLine ((int) (y + h), x + 1.0f, x + w - 1.0f);
    }

    if (lit)
    {
        const juce::Rectangle<float> box (x + kTextInset, y, juce::jmax (w - 2.0f * kTextInset, 0.0f), h);
        auto shown = font;
        const auto width = lineWidth (text, font);
        // The extra point leaves slack for rounding. Text 59 points wide in a 30-point box gets 30
        // / 60, half its former horizontal scale. Only the local copy of the font changes.
        if (width > 0.0f && width + 1.0f > box.getWidth())
            shown.setHorizontalScale (font.getHorizontalScale() * box.getWidth() / (width + 1.0f));

        g.setFont (shown);
        g.setColour (lcdText.withAlpha (kGlowAlpha));
        // The glow is the same text drawn faintly one point down and one point right, before the
        // solid text covers it.
        g.drawText (text, box.translated (0.0f, 1.0f), justification, false);
        g.drawText (text, box.translated (1.0f, 0.0f), justification, false);
        g.setColour (lcdText);
        g.drawText (text, box, justification, false);
        return;
    }

    const juce::Rectangle<float> glass (x + 1.0f, y + 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));
    // The sheen fades out at half height, so the lower glass stays plain.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha ((juce::uint8) 0x0B), y + 1.0f,
                                                       juce::Colours::white.withAlpha ((juce::uint8) 0), y + h / 2.0f));
    g.fillRoundedRectangle (glass, 1.5f);
}
} // namespace Rack
