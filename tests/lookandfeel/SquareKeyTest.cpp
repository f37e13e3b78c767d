#include <gtest/gtest.h>

#include "ButtonPaint.h"
#include "lookandfeel/ArrowKeyLookAndFeel.h"
#include "lookandfeel/HeaderKeyLookAndFeel.h"

using namespace buttonpaint;

namespace
{
const juce::Colour kIdle { 0xFF2A2A2C };
const juce::Colour kHover { 0xFF1A1A1C };
const juce::Colour kPressed { 0xFF1E1E20 };
const juce::Colour kHub { 0xFF8C8C8A };

juce::Colour at (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int) std::floor (x * (float) kScale), (int) std::floor (y * (float) kScale));
}

// A key of the given size painted in each mouse state, and the cap art it should show.
struct Key
{
    ui::Assets& assets;
    juce::TextButton button;
    juce::Point<float> c;

    Key (ui::Assets& a, juce::LookAndFeel& lnf, int size) : assets (a)
    {
        button.setSize (size, size);
        button.setLookAndFeel (&lnf);
        c = button.getLocalBounds().toFloat().getCentre();
    }
    ~Key() { button.setLookAndFeel (nullptr); }

    juce::Image cap (const char* name) const
    {
        return reference (assets, name, {}, button.getWidth(), button.getHeight(), (float) button.getWidth() / 26.0f);
    }

    // The cap above the glyph, which reaches 6.2 points up from the centre.
    juce::Rectangle<int> aboveGlyph() const { return { 0, 0, button.getWidth(), (int) c.y - 7 }; }
};
} // namespace

TEST (HeaderKeyLookAndFeel, CapFillsTheWidthAndTheGearDarkensOnHoverAndShrinksWhenHeld)
{
    ui::Assets assets;
    HeaderKeyLookAndFeel lnf (assets);

    for (const int size : { 26, 39 }) // art at scale 1 and 1.5
    {
        SCOPED_TRACE (size);
        Key key (assets, lnf, size);
        const auto idle = paint (key.button);
        const auto hover = paint (key.button, juce::Button::buttonOver);
        const auto held = paint (key.button, juce::Button::buttonDown);
        keep (idle, "key-gear-" + juce::String (size));
        keep (held, "key-gear-held-" + juce::String (size));

        EXPECT_TRUE (sameIn (idle, key.cap ("button.key.off"), key.aboveGlyph()));
        EXPECT_FALSE (sameIn (idle, key.cap ("button.key.down"), key.aboveGlyph()));
        EXPECT_TRUE (sameIn (hover, key.cap ("button.key.off"), key.aboveGlyph()));
        EXPECT_TRUE (sameIn (held, key.cap ("button.key.down"), key.aboveGlyph()));

        const auto c = key.c;
        EXPECT_EQ (at (idle, c.x, c.y - 5.4f), kIdle);         // the tooth at twelve o'clock
        EXPECT_EQ (at (idle, c.x + 4.7f, c.y + 2.7f), kIdle);  // the one at four
        EXPECT_EQ (at (hover, c.x, c.y - 5.4f), kHover);
        EXPECT_EQ (at (held, c.x, c.y - 5.0f), kPressed);
        EXPECT_NE (at (held, c.x, c.y - 6.0f), kPressed);      // held, the gear is smaller
        EXPECT_EQ (at (idle, c.x, c.y - 6.0f), kIdle);
        EXPECT_NE (at (idle, c.x + 2.7f, c.y - 4.7f), kIdle);  // between two teeth
        EXPECT_EQ (at (idle, c.x, c.y - 0.1f), kHub);
        EXPECT_EQ (at (idle, c.x + 3.0f, c.y), kIdle);         // the rim around the hub

        // The shadow falls below the bottom tooth, on the cap.
        const auto plain = key.cap ("button.key.off");
        EXPECT_LT (at (idle, c.x, c.y + 6.6f).getBrightness(), at (plain, c.x, c.y + 6.6f).getBrightness() - 0.05f);
        EXPECT_EQ (at (idle, c.x, c.y - 6.6f), at (plain, c.x, c.y - 6.6f));

        key.button.setButtonText ("settings"); // keys carry no text
        EXPECT_TRUE (sameIn (idle, paint (key.button), key.button.getLocalBounds()));
    }
}

TEST (ArrowKeyLookAndFeel, TrianglePointsTheWayItWasBuiltFor)
{
    ui::Assets assets;
    for (const bool left : { true, false })
    {
        SCOPED_TRACE (left ? "left" : "right");
        ArrowKeyLookAndFeel lnf (assets, left);
        Key key (assets, lnf, 26);
        const auto idle = paint (key.button);
        const auto hover = paint (key.button, juce::Button::buttonOver);
        const auto held = paint (key.button, juce::Button::buttonDown);
        keep (idle, left ? "key-left" : "key-right");

        EXPECT_TRUE (sameIn (idle, key.cap ("button.key.off"), key.aboveGlyph()));
        EXPECT_TRUE (sameIn (held, key.cap ("button.key.down"), key.aboveGlyph()));

        // The flat side is away from the point: tall there, a sliver at the tip.
        const auto c = key.c;
        const auto flat = left ? 3.0f : -3.0f;
        EXPECT_EQ (at (idle, c.x + flat, c.y - 3.0f), kIdle);
        EXPECT_NE (at (idle, c.x - flat, c.y - 3.0f), kIdle);
        EXPECT_EQ (at (idle, c.x, c.y), kIdle); // no hub
        EXPECT_EQ (at (hover, c.x + flat, c.y - 3.0f), kHover);
        EXPECT_EQ (at (held, c.x + flat, c.y - 3.0f), kPressed);
        EXPECT_LT (count (held, kPressed), count (idle, kIdle) * 0.94f); // held, the triangle is smaller
    }
}
