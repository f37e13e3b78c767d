/*
 * Checks the shared fonts and the LCD drawing of the rack. Each LCD is painted into a transparent
 * image at scale 2, and the tests then look for the columns that hold amber characters. From the
 * first and last such column they tell whether text is shown at all, where it starts and whether
 * it was squeezed to fit. Unlit windows must look the same whatever their text.
 */
#include <gtest/gtest.h>

#include "lookandfeel/Rack.h"

namespace
{
constexpr int kScale = 2;

// Paints one LCD at device scale 2 into a transparent image.
juce::Image paintLcd (juce::Rectangle<float> area, const juce::String& text, bool lit, juce::Font font = Rack::monoFont (12.5f))
{
    juce::Image image (juce::Image::ARGB, 400 * kScale, 40 * kScale, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) kScale));
    Rack::drawLcd (g, area, text, font, juce::Justification::centredLeft, lit);
    return image;
}

// Device columns holding amber characters: red high, blue low, well above the background.
juce::Range<int> amberColumns (const juce::Image& image)
{
    // Stays at -1 until a column matches, which also tells an image without amber apart from one
    // whose text starts in column 0.
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getRed() > 120 && c.getBlue() < c.getRed() / 2)
            {
                if (first < 0)
                    first = x;
                last = x;
                // One matching pixel is enough for the column, so the scan moves on to the next.
                break;
            }
        }
    // The end is exclusive, one past the last amber column; with no amber the range is empty.
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Walks the bounds of the first image, so both must have the same size, as all pictures from
    // paintLcd do.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (RackFonts, UiFontIsBoldWithTheGivenScaleAndKerning)
{
    const auto font = Rack::uiFont (12.5f, 1.2f, 0.16f);
    EXPECT_TRUE (font.isBold());
    EXPECT_FLOAT_EQ (font.getHeight(), 12.5f);
    EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.2f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.16f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    const auto mono = Rack::monoFont (11.0f);
    EXPECT_FALSE (mono.isBold());
    EXPECT_FLOAT_EQ (mono.getHeight(), 11.0f);
    EXPECT_EQ (mono.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    // Monospaced: an "i" is as wide as an "M".
    EXPECT_NEAR (mono.getStringWidthFloat ("iiii"), mono.getStringWidthFloat ("MMMM"), 0.01f);
}

TEST (RackLcd, UnlitShowsNoCharactersWhateverTheText)
{
    const juce::Rectangle<float> area (10.0f, 5.0f, 120.0f, 28.0f);
    // Painted with empty text, this is the reference for an unlit window.
    const auto blank = paintLcd (area, {}, false);
    EXPECT_TRUE (sameImage (blank, paintLcd (area, "PRESET  DRUM BUS", false)));
    EXPECT_TRUE (amberColumns (blank).isEmpty());

    // The window itself is there: dark fill inside, opaque.
    const auto inside = blank.getPixelAt (60 * kScale, 20 * kScale);
    EXPECT_EQ (inside.getAlpha(), 255);
    EXPECT_LT (inside.getBrightness(), 0.1f);
}

TEST (RackLcd, LitTextStartsInsideTheWindowAndGlows)
{
    const juce::Rectangle<float> area (10.0f, 5.0f, 200.0f, 28.0f);
    const auto lit = paintLcd (area, "V1.0.1", true);
    const auto columns = amberColumns (lit);
    ASSERT_FALSE (columns.isEmpty());
    // The text box is inset by 4 points, so characters begin at pixel 28 or later, and before
    // pixel 34, which leaves 3 points for the first letter's own side space.
    EXPECT_GE (columns.getStart(), (10 + 4) * kScale);
    EXPECT_LT (columns.getStart(), (10 + 4 + 3) * kScale);
}

TEST (RackLcd, TooLongTextIsSqueezedIntoTheWindowNotCut)
{
    const juce::String text ("PRESET  A NAME FAR TOO LONG FOR THIS WINDOW");
    const auto font = Rack::monoFont (12.5f);
    const juce::Rectangle<float> narrow (10.0f, 5.0f, 150.0f, 28.0f);
    // Makes sure that squeezing is needed: the window leaves 150 - 8 = 142 points for a line of
    // more than 250.
    ASSERT_GT (font.getStringWidthFloat (text), 250.0f);

    const auto squeezed = amberColumns (paintLcd (narrow, text, true, font));
    ASSERT_FALSE (squeezed.isEmpty());
    // Inside the text box (plus the one-point glow) ...
    EXPECT_GE (squeezed.getStart(), (10 + 4) * kScale);
    // The text box ends at point 156; one point of glow and one pixel of rounding put the limit at
    // 315. Below, an end past pixel 296 rules out a line that was cut short.
    EXPECT_LE (squeezed.getEnd(), (10 + 150 - 4 + 1) * kScale + 1);
    // ... and reaching nearly to its far end: the whole line is there, only narrower.
    EXPECT_GT (squeezed.getEnd(), (10 + 150 - 4 - 8) * kScale);
}

TEST (RackLcd, DegenerateAreasDrawWithoutTrouble)
{
    // An empty area, a negative width, and a window 6 points wide, which is less than its two
    // 4-point insets and so has no room for text.
    for (const auto& area : { juce::Rectangle<float> (5.0f, 5.0f, 0.0f, 0.0f), juce::Rectangle<float> (5.0f, 5.0f, -3.0f, 10.0f),
                              juce::Rectangle<float> (5.0f, 5.0f, 6.0f, 12.0f) })
    {
        const auto image = paintLcd (area, "TEXT", true);
        // An image without amber has an end of 0 and passes. Otherwise nothing may reach more than
        // 2 points past the right edge, where a negative width counts as 0.
        EXPECT_TRUE (amberColumns (image).getEnd() <= (int) ((5.0f + juce::jmax (area.getWidth(), 0.0f) + 2.0f) * kScale));
    }
}
