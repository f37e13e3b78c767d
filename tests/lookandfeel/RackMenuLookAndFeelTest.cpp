/*
 * Draws the pop-up menu background into an image and probes single pixels from the edge inwards:
 * rim, lip, then plain background. The menu font is checked separately.
 */
#include <gtest/gtest.h>

#include "lookandfeel/Rack.h"
#include "lookandfeel/RackMenuLookAndFeel.h"

// The preset pop-up: its owner's background colour, a black rim and a faint amber lip
// just inside it, in the rack's monospaced face.
TEST (RackMenu, LcdBackgroundWithRimAndMonospacedFont)
{
    RackMenuLookAndFeel lnf;
    const juce::Colour background (0xFF15110C);
    lnf.setColour (juce::PopupMenu::backgroundColourId, background);

    juce::Image image (juce::Image::ARGB, 120, 80, true);
    {
        juce::Graphics g (image);
        lnf.drawPopupMenuBackground (g, 120, 80);
    }
    EXPECT_EQ (image.getPixelAt (60, 40), background);
    EXPECT_EQ (image.getPixelAt (0, 40), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (119, 79), juce::Colours::black);
    // The lip is translucent, so its expected colour is amber at 38 of 255, about 15 percent, laid
    // over the background.
    const auto lip = background.overlaidWith (Rack::lcdText.withAlpha ((juce::uint8) 0x26));
    // One point for each side, one pixel in from the edge.
    for (const auto& p : { juce::Point<int> (1, 40), juce::Point<int> (60, 1), juce::Point<int> (118, 40), juce::Point<int> (60, 78) })
        EXPECT_NEAR (image.getPixelAt (p.x, p.y).getRed(), lip.getRed(), 2) << p.toString();
    // Two pixels in, the plain background is back, so the lip is one pixel wide.
    EXPECT_EQ (image.getPixelAt (2, 40), background);

    const auto font = lnf.getPopupMenuFont();
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
}
