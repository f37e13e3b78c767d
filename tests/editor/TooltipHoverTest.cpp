#include <gtest/gtest.h>

#include "editor/DualCompEditor.h"
#include "processor/PluginProcessor.h"

namespace
{
// A pointer event over a component at a point in the editor's coordinates.
juce::MouseEvent pointerAt (DualCompEditor& editor, juce::Component& over, juce::Point<float> inEditor)
{
    const auto local = over.getLocalPoint (&editor, inEditor);
    return { juce::Desktop::getInstance().getMainMouseSource(), local, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &over, &over,
             juce::Time::getCurrentTime(), local, juce::Time::getCurrentTime(), 0, false };
}

struct TooltipRig
{
    DualCompProcessor processor;
    DualCompEditor editor { processor };
    HoverTooltip& tip = editor.getTooltip();
    juce::Component& first = editor.getOversamplingSwitch();
    juce::Component& second = editor.getAboutKey();
    juce::Component& plain = editor.getMixKnob(); // a control without a tip
    juce::Point<float> overFirst = centreOf (first);
    juce::Point<float> overSecond = centreOf (second);
    juce::Point<float> overPlain = centreOf (plain);

    juce::Point<float> centreOf (juce::Component& c) const
    {
        return editor.getLocalArea (c.getParentComponent(), c.getBounds()).getCentre().toFloat();
    }
    static juce::String tipOf (juce::Component& c) { return dynamic_cast<juce::TooltipClient&> (c).getTooltip(); }
    // The pointer rested on the first control until its tip showed; answers when it came.
    juce::uint32 showFirstTip()
    {
        const auto start = juce::Time::getMillisecondCounter();
        tip.pointerOver (&first, overFirst, start);
        tip.showIfDue (start + HoverTooltip::kDelayMs);
        return start;
    }
};
} // namespace

// The events the editor passes on from its children start the delay; the tip appears once
// the pointer has rested that long, at the pointer, and then no timer runs while it rests.
TEST (TooltipHover, ATipAppearsAfterTheRestAndNothingWaitsOnceItShows)
{
    TooltipRig rig;
    rig.tip.mouseEnter (pointerAt (rig.editor, rig.first, rig.overFirst));
    EXPECT_TRUE (rig.tip.isWaiting());
    EXPECT_FALSE (rig.tip.isShowingTip());

    const auto start = juce::Time::getMillisecondCounter();
    rig.tip.pointerOver (&rig.first, rig.overFirst, start);
    rig.tip.pointerOver (&rig.first, rig.overFirst + juce::Point<float> (5.0f, 5.0f), start + 300); // within the rest
    rig.tip.showIfDue (start + 600);
    EXPECT_FALSE (rig.tip.isShowingTip());
    EXPECT_TRUE (rig.tip.isWaiting()); // for the 100 ms left

    rig.tip.showIfDue (start + HoverTooltip::kDelayMs);
    ASSERT_TRUE (rig.tip.isShowingTip());
    EXPECT_EQ (rig.tip.getTipShown(), TooltipRig::tipOf (rig.first));
    EXPECT_TRUE (rig.tip.getTipShown().isNotEmpty());
    EXPECT_FALSE (rig.tip.isWaiting());
    const auto bounds = rig.tip.getBounds().toFloat();
    EXPECT_LT (bounds.getConstrainedPoint (rig.overFirst).getDistanceFrom (rig.overFirst), 30.0f); // beside the pointer
    EXPECT_TRUE (rig.editor.getLocalBounds().contains (rig.tip.getBounds()));

    rig.tip.pointerOver (&rig.first, rig.overFirst + juce::Point<float> (20.0f, 0.0f), start + 900);
    EXPECT_TRUE (rig.tip.isShowingTip()); // moving on the same control keeps it
    EXPECT_FALSE (rig.tip.isWaiting());
}

// A move of more than the rest's reach starts the delay again; the timer that was running
// takes the new rest instead of being restarted for every move.
TEST (TooltipHover, MovingOnTheControlPutsTheTipOff)
{
    TooltipRig rig;
    const auto start = juce::Time::getMillisecondCounter();
    rig.tip.pointerOver (&rig.first, rig.overFirst, start);
    rig.tip.pointerOver (&rig.first, rig.overFirst + juce::Point<float> (HoverTooltip::kRestingPixels + 1.0f, 0.0f), start + 500);
    rig.tip.showIfDue (start + HoverTooltip::kDelayMs);
    EXPECT_FALSE (rig.tip.isShowingTip());
    rig.tip.showIfDue (start + 500 + HoverTooltip::kDelayMs);
    EXPECT_TRUE (rig.tip.isShowingTip());
}

// While a tip shows, another control's replaces it at once; a place without one hides it,
// and a control reached soon after still shows its tip at once, one reached later waits.
TEST (TooltipHover, TipsFollowThePointerFromControlToControl)
{
    TooltipRig rig;
    const auto start = rig.showFirstTip();
    ASSERT_TRUE (rig.tip.isShowingTip());

    rig.tip.pointerOver (&rig.second, rig.overSecond, start + 800);
    EXPECT_EQ (rig.tip.getTipShown(), TooltipRig::tipOf (rig.second));
    EXPECT_NE (TooltipRig::tipOf (rig.second), TooltipRig::tipOf (rig.first));

    rig.tip.pointerOver (&rig.plain, rig.overPlain, start + 900);
    EXPECT_FALSE (rig.tip.isShowingTip());
    EXPECT_FALSE (rig.tip.isWaiting()); // resting where there is no tip runs no timer

    rig.tip.pointerOver (&rig.first, rig.overFirst, start + 900 + HoverTooltip::kReplaceWithinMs - 1);
    EXPECT_TRUE (rig.tip.isShowingTip());

    rig.tip.pointerOver (&rig.plain, rig.overPlain, start + 2000);
    rig.tip.pointerOver (&rig.second, rig.overSecond, start + 2000 + HoverTooltip::kReplaceWithinMs);
    EXPECT_FALSE (rig.tip.isShowingTip());
    EXPECT_TRUE (rig.tip.isWaiting());
}

// A click takes the tip away and none comes back until the pointer moves; leaving the
// editor hides it and stops the delay, moving between controls does not.
TEST (TooltipHover, AClickOrLeavingTheEditorEndsTheTip)
{
    TooltipRig rig;
    const auto start = rig.showFirstTip();
    ASSERT_TRUE (rig.tip.isShowingTip());

    rig.tip.mouseDown (pointerAt (rig.editor, rig.first, rig.overFirst));
    EXPECT_FALSE (rig.tip.isShowingTip());
    rig.tip.pointerOver (&rig.first, rig.overFirst, start + 1000); // released where it was pressed
    rig.tip.showIfDue (start + 5000);
    EXPECT_FALSE (rig.tip.isShowingTip());
    rig.tip.pointerOver (&rig.first, rig.overFirst + juce::Point<float> (1.0f, 0.0f), start + 6000);
    EXPECT_TRUE (rig.tip.isWaiting());
    rig.tip.showIfDue (start + 6000 + HoverTooltip::kDelayMs);
    EXPECT_TRUE (rig.tip.isShowingTip());

    rig.tip.mouseExit (pointerAt (rig.editor, rig.first, rig.overFirst + juce::Point<float> (0.0f, 80.0f))); // onto the next control
    EXPECT_TRUE (rig.tip.isShowingTip());
    rig.tip.mouseExit (pointerAt (rig.editor, rig.first, { 1290.0f, rig.overFirst.y })); // past the editor's right edge
    EXPECT_FALSE (rig.tip.isShowingTip());
    EXPECT_FALSE (rig.tip.isWaiting());
}

// The box's rounded corners show the rack beneath them, not the cleared pixels a box
// painted as opaque would leave there.
TEST (TooltipHover, TheTipsCornersShowTheRackBeneath)
{
    TooltipRig rig;
    rig.showFirstTip();
    ASSERT_TRUE (rig.tip.isShowingTip());
    const auto corner = rig.tip.getBounds().getTopLeft();
    const auto with = rig.editor.createComponentSnapshot (rig.editor.getLocalBounds()).getPixelAt (corner.x, corner.y);
    rig.tip.pointerLeft();
    const auto without = rig.editor.createComponentSnapshot (rig.editor.getLocalBounds()).getPixelAt (corner.x, corner.y);
    EXPECT_EQ (with.getAlpha(), 255);
    for (const auto channel : { &juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue })
        EXPECT_NEAR ((int) (with.*channel)(), (int) (without.*channel)(), 24);
}
