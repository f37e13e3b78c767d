/*
 * Paints buttons through RatioButtonLookAndFeel and LitButtonLookAndFeel and checks the pixels.
 * Table cases draw a button without text and ask which plate of a set it equals, given its width,
 * toggle, press and parent. Lettering is found by painting one button with and without its text
 * and taking the box of what differs, then checking its place and colours. Both paintings of such
 * a pair need the same state, or the plate would count as text.
 */
#include <gtest/gtest.h>

#include "ButtonPaint.h"
#include "lookandfeel/LitButtonLookAndFeel.h"
#include "lookandfeel/RatioButtonLookAndFeel.h"

using namespace buttonpaint;

namespace
{
// The art fills the button's width: scale = width / (w + 2x).
juce::Image plate (const ui::Assets& assets, const juce::String& name, const juce::Button& button)
{
    const auto* art = assets.info (assets.indexOf (name));
    // The reference is as large as the button, so the two can be compared over the button's whole
    // bounds. Art with w = 100 and x = 5 on a button 55 wide would be drawn at 55 / 110 = 0.5.
    return reference (assets, name, {}, button.getWidth(), button.getHeight(),
                      (float) button.getWidth() / (float) (art->w + 2 * art->x));
}

// One table row: how the button is set up, and in art the plate that has to appear.
struct PlateCase
{
    int width;
    bool on;
    juce::Button::ButtonState state;
    bool unplugged;
    const char* art;
};

// The painting shows the named plate and none of the others of its set.
void expectPlate (const ui::Assets& assets, const juce::Image& image, const juce::Button& button, const char* art,
                  std::initializer_list<const char*> set)
{
    // Equality is expected for art and difference for the rest, so two plates that looked alike
    // would fail as well. art has to be in the set, or the loop would only prove which plates are
    // absent.
    for (const auto* name : set)
        EXPECT_EQ (sameIn (image, plate (assets, name, button), button.getLocalBounds()), juce::String (name) == art) << name;
}

// Labels a failure with its row: the seventh ratio case reads "31 on state 0 unplugged",
// buttonNormal being 0.
juce::String describe (const PlateCase& c)
{
    return juce::String (c.width) + (c.on ? " on" : " off") + " state " + juce::String ((int) c.state)
           + (c.unplugged ? " unplugged" : "");
}
} // namespace

// Widths 49 and 50 pin the step from narrow to wide plate. The pressed and the unplugged rows are
// all toggled on, to show that each condition overrides the on plate at both sizes.
TEST (RatioButtonLookAndFeel, PicksTheNarrowOrWidePlateForTheState)
{
    const PlateCase cases[] = {
        { 31, false, juce::Button::buttonNormal, false, "button.selector.off" },
        { 49, true, juce::Button::buttonNormal, false, "button.selector.on" },
        { 50, true, juce::Button::buttonNormal, false, "button.selector.wide.on" },
        { 50, false, juce::Button::buttonOver, false, "button.selector.wide.off" },
        { 31, true, juce::Button::buttonDown, false, "button.selector.down" }, // pressed wins over on
        { 62, true, juce::Button::buttonDown, false, "button.selector.wide.down" },
        { 31, true, juce::Button::buttonNormal, true, "button.selector.off" }, // lifted module: dark
        { 62, true, juce::Button::buttonNormal, true, "button.selector.wide.off" },
    };

    ui::Assets assets;
    RatioButtonLookAndFeel lnf (assets);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c));
        UnpluggedParent module;
        juce::TextButton button; // no text: only the plate
        if (c.unplugged)
            module.addAndMakeVisible (button);
        button.setSize (c.width, 24);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setLookAndFeel (&lnf);

        // The set holds both sizes, so a narrow plate stretched over a wide button counts as
        // wrong.
        expectPlate (assets, paint (button, c.state), button, c.art,
                     { "button.selector.down", "button.selector.on", "button.selector.off", "button.selector.wide.down",
                       "button.selector.wide.on", "button.selector.wide.off" });
        button.setLookAndFeel (nullptr);
    }
}

TEST (RatioButtonLookAndFeel, LitTextGlowsBelowUnlitTextIsGreyPressedTextDrops)
{
    ui::Assets assets;
    RatioButtonLookAndFeel lnf (assets);
    UnpluggedParent module;
    juce::TextButton lit ("4:1"), dark ("4:1"), unplugged ("4:1");
    module.addAndMakeVisible (unplugged);
    for (auto* b : { &lit, &dark, &unplugged })
    {
        b->setSize (31, 24);
        b->setLookAndFeel (&lnf);
    }
    lit.setToggleState (true, juce::dontSendNotification);
    // On, like lit, so the parent is the only difference between the two and has to be what
    // darkens the letters.
    unplugged.setToggleState (true, juce::dontSendNotification);

    // Text of each painting: what differs from the same button with no text.
    const auto textOf = [] (juce::TextButton& b, juce::Button::ButtonState state, juce::Image& out) {
        // Set again on each call because the call before left the button blank; lit and dark are
        // both measured twice.
        b.setButtonText ("4:1");
        out = paint (b, state);
        b.setButtonText ({});
        return inkBetween (out, paint (b, state));
    };

    juce::Image litImage, darkImage, hoverImage, pressedImage, unpluggedImage;
    const auto litBox = textOf (lit, juce::Button::buttonNormal, litImage);
    const auto darkBox = textOf (dark, juce::Button::buttonNormal, darkImage);
    const auto hoverBox = textOf (dark, juce::Button::buttonOver, hoverImage);
    const auto pressedBox = textOf (lit, juce::Button::buttonDown, pressedImage);
    const auto unpluggedBox = textOf (unplugged, juce::Button::buttonNormal, unpluggedImage);
    keep (litImage, "selector-lit");
    keep (darkImage, "selector-dark");
    keep (pressedImage, "selector-pressed");
    // The boxes are dereferenced below, so text that left no ink has to stop the test here.
    ASSERT_TRUE (litBox && darkBox && hoverBox && pressedBox && unpluggedBox);

    const auto all = lit.getLocalBounds();
    EXPECT_TRUE (contains (litImage, juce::Colour (0xFFFFF4E6), all));
    EXPECT_TRUE (contains (darkImage, juce::Colour (0xFFA09B91), all));
    EXPECT_TRUE (contains (hoverImage, juce::Colour (0xFFC4BFB4), all));
    EXPECT_TRUE (contains (unpluggedImage, juce::Colour (0xFFA09B91), all));
    EXPECT_FALSE (contains (unpluggedImage, juce::Colour (0xFFFFF4E6), all));
    EXPECT_TRUE (contains (pressedImage, juce::Colour (0xFFC4BFB4), all)); // held: not lit, and hovered

    // Centred; the glow reaches one point below the lit letters; pressed letters sit one point lower.
    EXPECT_NEAR (darkBox->getCentreX(), all.getCentreX() * kScale, 2);
    EXPECT_NEAR (darkBox->getCentreY(), all.getCentreY() * kScale, 3);
    // Level tops with bottoms kScale pixels, one point, apart mean that the glow extends the box
    // without moving the letters.
    EXPECT_EQ (litBox->getY(), darkBox->getY());
    EXPECT_EQ (litBox->getBottom(), darkBox->getBottom() + kScale);
    EXPECT_EQ (*unpluggedBox, *darkBox);
    EXPECT_EQ (*pressedBox, darkBox->translated (0, kScale));

    for (auto* b : { &lit, &dark, &unplugged })
        b->setLookAndFeel (nullptr);
}

// After the table, one button is painted in several states and those images are reused, so the
// toggle has to be put back to match before each later comparison.
TEST (LitButtonLookAndFeel, PlateFollowsPressAndToggleAndTheLetteringItsPlate)
{
    const PlateCase cases[] = {
        { 134, false, juce::Button::buttonNormal, false, "button.lit.off" },
        { 134, true, juce::Button::buttonNormal, false, "button.lit.on" },
        { 67, true, juce::Button::buttonDown, false, "button.lit.down" },
        { 201, false, juce::Button::buttonOver, false, "button.lit.off" },
        { 134, true, juce::Button::buttonNormal, true, "button.lit.on" }, // no switched-off look of its own
    };

    ui::Assets assets;
    LitButtonLookAndFeel lnf (assets);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c));
        UnpluggedParent module;
        juce::TextButton button;
        if (c.unplugged)
            module.addAndMakeVisible (button);
        // Keeps the 134 to 30 proportion: 67 gives a height of 15 and 201 gives 45.
        button.setSize (c.width, 30 * c.width / 134);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setLookAndFeel (&lnf);
        expectPlate (assets, paint (button, c.state), button, c.art, { "button.lit.down", "button.lit.on", "button.lit.off" });
        button.setLookAndFeel (nullptr);
    }

    juce::TextButton button ("load");
    button.setSize (134, 30);
    button.setLookAndFeel (&lnf);
    const auto all = button.getLocalBounds();

    const auto off = paint (button), hover = paint (button, juce::Button::buttonOver);
    const auto pressed = paint (button, juce::Button::buttonDown);
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = paint (button);
    keep (off, "lit-off");
    keep (on, "lit-on");

    EXPECT_TRUE (contains (off, juce::Colour (0xFF6A675F), all));
    EXPECT_TRUE (contains (hover, juce::Colour (0xFF8A867C), all));
    EXPECT_TRUE (contains (on, juce::Colour (0xFF3A1A00), all));
    EXPECT_FALSE (contains (on, juce::Colour (0xFF6A675F), all));

    // The button is still on, as it was for the earlier painting, so only the case of the letters
    // could make a difference.
    button.setButtonText ("LOAD");
    EXPECT_TRUE (sameIn (on, paint (button), all)); // upper-cased

    button.setButtonText ({});
    // off and pressed were painted with the toggle off; blanks made with it on could differ in the
    // plate too, and the box would no longer be that of the letters.
    button.setToggleState (false, juce::dontSendNotification);
    const auto offBox = inkBetween (off, paint (button));
    const auto pressedBox = inkBetween (pressed, paint (button, juce::Button::buttonDown));
    ASSERT_TRUE (offBox && pressedBox);
    EXPECT_NEAR (offBox->getCentreX(), all.getCentreX() * kScale, 2);
    EXPECT_EQ (*pressedBox, offBox->translated (0, kScale));
    button.setLookAndFeel (nullptr);
}
