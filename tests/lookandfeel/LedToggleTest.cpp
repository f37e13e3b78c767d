/*
 * Paints a toggle button through the LED look-and-feel and compares the result, pixel by pixel,
 * with the LED artwork drawn alone at the same spot. The button is split into an LED area on the
 * left and a caption area on the right, so a mistake in one does not hide in the other. The
 * look-and-feel tests attach a local look-and-feel to the button and detach it again before it
 * goes out of scope. The last test needs no painting and asks only which points the button answers
 * on.
 */
#include <gtest/gtest.h>

#include "ButtonPaint.h"
#include "lookandfeel/LedToggleButton.h"
#include "lookandfeel/LedToggleLookAndFeel.h"
#include "lookandfeel/Rack.h"

using namespace buttonpaint;

namespace
{
constexpr int kWidth = 120;
constexpr int kHeight = 31; // odd: the LED row sits at (31 - 14) / 2 = 8

const juce::Rectangle<int> kLedArea { 0, 0, 28, kHeight };    // body at 7..21, glow 1..27
const juce::Rectangle<int> kCaption { 28, 0, kWidth - 28, kHeight };

struct LedRig
{
    ui::Assets assets;
    juce::ToggleButton button;

    explicit LedRig (const juce::String& text = {}) : button (text) { button.setSize (kWidth, kHeight); }

    juce::Image ledArt (const juce::String& name) const
    {
        // The division is done on integers before the cast, so the origin is y = 8 and not 8.5; a
        // float division would shift the reference by one device pixel.
        return reference (assets, name, { 7.0f, (float) ((kHeight - 14) / 2) }, kWidth, kHeight);
    }
};

struct LedCase
{
    // Becomes the middle part of the artwork name: "amber" with lit set gives "led.amber.on".
    const char* colour;
    bool inverted;
    bool on;
    bool unplugged;
    // The expected result, written out by hand: lit when on differs from inverted, and never when
    // unplugged.
    bool lit;
};
} // namespace

TEST (LedToggleLookAndFeel, LightsTheRightLedForStateInversionAndUnplugging)
{
    const LedCase cases[] = {
        { "amber", false, true, false, true },
        { "amber", false, false, false, false },
        { "amber", true, true, false, false }, // bypass on: the stage is out, dark
        { "amber", true, false, false, true }, // bypass off: the stage runs, lit
        { "amber", false, true, true, false }, // inside a lifted module every LED is dark
        { "amber", true, false, true, false },
        { "red", false, true, false, true },
        { "red", false, false, false, false },
    };

    LedRig rig;
    const auto lit = rig.ledArt ("led.amber.on"), dark = rig.ledArt ("led.amber.off");
    // If the two pictures were equal in this area, the comparisons below would pass even with the
    // wrong LED.
    ASSERT_FALSE (sameIn (lit, dark, kLedArea));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.colour) + (c.inverted ? " inverted" : "") + (c.on ? " on" : " off")
                      + (c.unplugged ? " unplugged" : ""));
        LedToggleLookAndFeel lnf (rig.assets, c.inverted, c.colour);
        UnpluggedParent module;
        // Only the button is painted. The module is there as its parent, so that the look-and-feel
        // can find the unplugged mark above it.
        if (c.unplugged)
            module.addAndMakeVisible (rig.button);
        rig.button.setLookAndFeel (&lnf);
        rig.button.setToggleState (c.on, juce::dontSendNotification);

        const auto image = paint (rig.button);
        const auto expected = rig.ledArt (juce::String ("led.") + c.colour + (c.lit ? ".on" : ".off"));
        EXPECT_TRUE (sameIn (image, expected, kLedArea));
        EXPECT_FALSE (ink (image, kCaption).has_value()); // no caption, no text

        // The look-and-feel and the module end with this pass while the button lives on in the
        // rig, so both ties are cut here. Where the button was not added to the module, the
        // removal does nothing.
        rig.button.setLookAndFeel (nullptr);
        module.removeChildComponent (&rig.button);
    }
}

TEST (LedToggleLookAndFeel, CaptionIsUpperCaseSilkscreenLeftOfTheMarginAndBrightensOnHover)
{
    LedRig rig ("sc listen");
    LedToggleLookAndFeel lnf (rig.assets, false, "amber");
    rig.button.setLookAndFeel (&lnf);

    const auto idle = paint (rig.button);
    const auto hover = paint (rig.button, juce::Button::buttonOver);
    keep (idle, "led-caption-idle");
    keep (hover, "led-caption-hover");

    const auto box = ink (idle, kCaption);
    ASSERT_TRUE (box.has_value());
    // The box is in device pixels: the caption starts at point 29 or later, so at pixel 57 with
    // one pixel of slack for soft edges, and ends by (120 - 6) * 2 = 228.
    EXPECT_GE (box->getX(), 29 * kScale - 1);
    EXPECT_LE (box->getRight(), (kWidth - 6) * kScale);
    EXPECT_NEAR (box->getCentreY(), kHeight * kScale / 2, 3);

    EXPECT_NEAR (peakAlphaOf (idle, Rack::silkscreen, kCaption), 217, 2); // 0.85
    EXPECT_EQ (peakAlphaOf (hover, Rack::silkscreen, kCaption), 255);

    rig.button.setButtonText ("SC LISTEN");
    // The same pixels for "sc listen" and "SC LISTEN" show that the painting does the
    // upper-casing. The paint call puts the button back to normal first, so the hover state above
    // does not carry over.
    EXPECT_TRUE (sameIn (idle, paint (rig.button), kCaption));

    // A caption colour set on the button wins over the silkscreen.
    rig.button.setColour (juce::ToggleButton::textColourId, juce::Colours::red);
    const auto red = paint (rig.button);
    EXPECT_EQ (peakAlphaOf (red, Rack::silkscreen, kCaption), 0);
    EXPECT_NEAR (peakAlphaOf (red, juce::Colours::red, kCaption), 217, 2);

    rig.button.setLookAndFeel (nullptr);
}

TEST (LedToggleLookAndFeel, MissingArtStillDrawsTheCaption)
{
    // An empty manifest and a loader that returns null images: no LED picture can be found,
    // whatever its name.
    ui::AssetStore empty ({}, [] (const juce::String&) { return juce::Image(); });
    ui::Assets assets (empty);
    LedToggleLookAndFeel lnf (assets, false, "amber");
    juce::ToggleButton button ("ext key");
    button.setSize (kWidth, kHeight);
    button.setToggleState (true, juce::dontSendNotification);
    button.setLookAndFeel (&lnf);

    const auto image = paint (button);
    EXPECT_FALSE (ink (image, kLedArea).has_value());
    EXPECT_TRUE (ink (image, kCaption).has_value());
    button.setLookAndFeel (nullptr);
}

TEST (LedToggleButton, AnswersOnlyOnTheLedRow)
{
    LedToggleButton button ("bypass");
    button.setSize (100, 30); // band 16 high from y = 7

    // The points sit on both sides of each edge. Across, 6 points are left out at each end, so x =
    // 6 to 93 hit; down, the band covers y = 7 to 22.
    const struct
    {
        int x, y;
        bool hits;
    } points[] = { { 6, 7, true },    { 93, 22, true },  { 50, 15, true }, { 5, 15, false },
                   { 94, 15, false }, { 50, 6, false },  { 50, 23, false } };
    for (const auto& p : points)
        EXPECT_EQ (button.hitTest (p.x, p.y), p.hits) << p.x << ", " << p.y;

    // A button lower than the band answers over its whole height.
    button.setSize (20, 10);
    // With only 10 points of height the 16-point band is cut to y = 0 to 9, while the side margins
    // stay: x = 6 to 13 hit.
    EXPECT_TRUE (button.hitTest (6, 0));
    EXPECT_TRUE (button.hitTest (13, 9));
    EXPECT_FALSE (button.hitTest (14, 5));
    EXPECT_FALSE (button.hitTest (6, 10));
}
