/*
 * Paints the two bat switches at a fixed height and checks each part in its own rectangle. Bats,
 * LED and badge must equal a reference image holding that one piece of art at its expected origin,
 * so a rectangle may not touch a neighbouring part. Legends have no reference: their ink gives the
 * position and their peak alpha the brightness. Paintings are taken before and after the toggle is
 * set, then compared.
 */
#include <gtest/gtest.h>

#include "ButtonPaint.h"
#include "lookandfeel/OversamplingSwitchLookAndFeel.h"
#include "lookandfeel/Rack.h"
#include "lookandfeel/ZapSwitchLookAndFeel.h"

using namespace buttonpaint;

namespace
{
constexpr int kHeight = 51; // odd: the bat sits at (51 - 46) / 2 = 2
constexpr int kBatTop = 2;
// Peak alphas out of 255: 0.9 * 255 = 229.5 and 0.35 * 255 = 89.25. They are compared with a
// margin of 2.
constexpr int kSelected = 230; // 0.9
constexpr int kOther = 89;     // 0.35

// Holds the button under test and the assets for the references. The look and feel is not owned:
// it has to be declared before the rig, so that the destructor detaches the button while it still
// exists.
struct SwitchRig
{
    ui::Assets assets;
    juce::ToggleButton button;

    SwitchRig (juce::LookAndFeel& lnf, int width)
    {
        button.setSize (width, kHeight);
        button.setLookAndFeel (&lnf);
    }
    ~SwitchRig() { button.setLookAndFeel (nullptr); }

    // Reads the button's size at each call, so a reference made after a resize matches the new
    // painting.
    juce::Image art (const char* name, juce::Point<int> origin) const
    {
        return reference (assets, name, origin.toFloat(), button.getWidth(), button.getHeight());
    }
};
} // namespace

TEST (OversamplingSwitchLookAndFeel, BatAndLegendsFollowTheSetting)
{
    ui::Assets assets;
    OversamplingSwitchLookAndFeel lnf (assets);
    SwitchRig rig (lnf, 170);
    const juce::Rectangle<int> bat (96, kBatTop, 32, 46), twoX (134, kBatTop + 2, 24, 14), fourX (134, kBatTop + 30, 24, 14);
    const auto up = rig.art ("toggle.bat.up", bat.getPosition()), down = rig.art ("toggle.bat.down", bat.getPosition());
    // If both bats looked the same here, the checks below could not tell which one was drawn.
    ASSERT_FALSE (sameIn (up, down, bat));

    const auto twice = paint (rig.button);
    const auto twiceHover = paint (rig.button, juce::Button::buttonOver);
    rig.button.setToggleState (true, juce::dontSendNotification);
    const auto fourTimes = paint (rig.button);
    const auto fourHover = paint (rig.button, juce::Button::buttonOver);
    keep (twice, "oversampling-2x");
    keep (fourTimes, "oversampling-4x");

    EXPECT_TRUE (sameIn (twice, up, bat));
    EXPECT_TRUE (sameIn (fourTimes, down, bat));

    EXPECT_NEAR (peakAlphaOf (twice, Rack::silkscreen, twoX), kSelected, 2);
    EXPECT_NEAR (peakAlphaOf (twice, Rack::silkscreen, fourX), kOther, 2);
    EXPECT_NEAR (peakAlphaOf (fourTimes, Rack::silkscreen, fourX), kSelected, 2);
    EXPECT_NEAR (peakAlphaOf (fourTimes, Rack::silkscreen, twoX), kOther, 2);
    // The mouse brightens only the selected legend, to full alpha; the other one stays at 0.35.
    EXPECT_EQ (peakAlphaOf (fourHover, Rack::silkscreen, fourX), 255);
    EXPECT_NEAR (peakAlphaOf (fourHover, Rack::silkscreen, twoX), kOther, 2);
    EXPECT_EQ (peakAlphaOf (twiceHover, Rack::silkscreen, twoX), 255);

    // Legends start at their boxes' left edge; the title ends at x = 88, centred in height.
    const auto legend = ink (fourTimes, fourX.withWidth (40));
    ASSERT_TRUE (legend.has_value());
    EXPECT_LE (std::abs (legend->getX() - 134 * kScale), 2);
    // The area stops at x = 96, where the bat begins, so that the bat's ink does not count as
    // title.
    const auto title = ink (fourTimes, { 0, 0, 96, kHeight });
    ASSERT_TRUE (title.has_value());
    EXPECT_LE (title->getRight(), 88 * kScale);
    EXPECT_GE (title->getRight(), 84 * kScale);
    EXPECT_NEAR (title->getCentreY(), kHeight * kScale / 2, 3);
    EXPECT_GE (title->getX(), 0);
    EXPECT_EQ (inkRuns (fourTimes, { 0, 0, 96, kHeight }), 12); // all of O-V-E-R-S-A-M-P-L-I-N-G, none cut
    EXPECT_NEAR (peakAlphaOf (fourTimes, Rack::silkscreen, { 0, 0, 96, kHeight }), kSelected, 2);
    EXPECT_EQ (peakAlphaOf (fourHover, Rack::silkscreen, { 0, 0, 96, kHeight }), 255);
}

TEST (ZapSwitchLookAndFeel, BatLedAndBadgeShowTheStageStateAtTheirPlaces)
{
    ui::Assets assets;
    ZapSwitchLookAndFeel lnf (assets);
    lnf.setBadgeOrigin ({ -6, 0 });
    SwitchRig rig (lnf, 260);

    const juce::Point<int> batAt (0, kBatTop), ledAt (42, kHeight / 2 - 7), badgeAt (-6, 0);
    // The rectangles leave the parts apart: the bat ends at x = 32, the LED area runs from 36 to
    // 62, and the badge area from 64 to 150, where the legend area begins.
    const juce::Rectangle<int> bat (0, kBatTop, 32, 46), led (36, 12, 26, 26), badge (64, 6, 86, 34);

    const auto off = paint (rig.button);
    rig.button.setToggleState (true, juce::dontSendNotification);
    const auto on = paint (rig.button);
    const auto onHover = paint (rig.button, juce::Button::buttonOver);
    keep (off, "zap-off");
    keep (on, "zap-on");

    // On is bat up here, the reverse of the oversampling switch, where on is bat down.
    EXPECT_TRUE (sameIn (on, rig.art ("toggle.bat.up", batAt), bat));
    EXPECT_TRUE (sameIn (off, rig.art ("toggle.bat.down", batAt), bat));
    EXPECT_FALSE (sameIn (on, off, bat));
    EXPECT_TRUE (sameIn (on, rig.art ("led.green.on", ledAt), led));
    EXPECT_TRUE (sameIn (off, rig.art ("led.green.off", ledAt), led));
    EXPECT_FALSE (sameIn (on, off, led));
    EXPECT_TRUE (sameIn (on, rig.art ("zap.badge.on", badgeAt), badge));
    EXPECT_TRUE (sameIn (off, rig.art ("zap.badge.off", badgeAt), badge));
    EXPECT_FALSE (sameIn (on, off, badge));

    // "MODE" starts 162 points after the badge origin, at 0.9 (1.0 under the mouse).
    const juce::Rectangle<int> legendArea (150, 0, 110, kHeight);
    const auto legend = ink (on, legendArea);
    ASSERT_TRUE (legend.has_value());
    // The origin is at -6, so the legend starts at -6 + 162 = 156.
    EXPECT_GE (legend->getX(), 156 * kScale);
    EXPECT_LE (legend->getX(), 156 * kScale + 2);
    EXPECT_NEAR (legend->getCentreY(), kHeight * kScale / 2, 3);
    EXPECT_NEAR (peakAlphaOf (on, Rack::silkscreen, legendArea), kSelected, 2);
    EXPECT_EQ (peakAlphaOf (onHover, Rack::silkscreen, legendArea), 255);

    // Moving the badge origin moves the badge and the legend with it.
    lnf.setBadgeOrigin ({ 10, 3 });
    const auto moved = paint (rig.button);
    // From (-6, 0) to (10, 3) is a shift of (16, 3). The badge area then ends at 166, where the
    // new legend area begins, and the legend moves to 10 + 162 = 172.
    EXPECT_TRUE (sameIn (moved, rig.art ("zap.badge.on", { 10, 3 }), badge + juce::Point<int> (16, 3)));
    const auto movedLegend = ink (moved, { 166, 0, 94, kHeight });
    ASSERT_TRUE (movedLegend.has_value());
    EXPECT_GE (movedLegend->getX(), 172 * kScale);
    EXPECT_LE (movedLegend->getX(), 172 * kScale + 2);

    // Too narrow for the legend: the art still draws, the legend is left out.
    lnf.setBadgeOrigin ({ -6, 0 });
    rig.button.setSize (150, kHeight);
    const auto narrow = paint (rig.button);
    // The legend would start at 156, beyond the right edge at 150; the LED shows that the painting
    // was not given up altogether.
    EXPECT_TRUE (sameIn (narrow, rig.art ("led.green.on", ledAt), led));
}

// The store's loader returns a null image for every name. Nothing may be drawn left of x = 156,
// where bat, LED and badge would be, and the legend still has to appear from there on, so its
// place does not depend on the art.
TEST (ZapSwitchLookAndFeel, MissingArtLeavesOnlyTheLegend)
{
    ui::AssetStore empty ({}, [] (const juce::String&) { return juce::Image(); });
    ui::Assets assets (empty);
    ZapSwitchLookAndFeel lnf (assets);
    lnf.setBadgeOrigin ({ -6, 0 });
    juce::ToggleButton button;
    button.setSize (260, kHeight);
    button.setToggleState (true, juce::dontSendNotification);
    button.setLookAndFeel (&lnf);

    const auto image = paint (button);
    EXPECT_FALSE (ink (image, { 0, 0, 156, kHeight }).has_value());
    EXPECT_TRUE (ink (image, { 156, 0, 104, kHeight }).has_value());
    button.setLookAndFeel (nullptr);
}
