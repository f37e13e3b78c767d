/*
 * Plays the drag callbacks into the editor by hand, in the order a real drag would send them:
 * lift, move, then drop, exit or end. A module is known by its stage number and a place in the
 * rack by its slot number, and the helpers translate between panels and stages. Each test then
 * compares the editor's panel order, the ROUTING_STATE parameter and the processor's liftedStage,
 * which have to agree once a drag is over. The parameter holds the whole order as one number.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editor/DualCompEditor.h"
#include "editor/EditorLayout.h"
#include "panels/DragIds.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "support/EditorKit.h"

namespace
{
using Details = juce::DragAndDropTarget::SourceDetails;

// The array position is the stage number used throughout these tests, so its order must match the
// stage numbering that ROUTING_STATE ranks. The stage must be from 0 to 4, as the index is not
// checked.
DragPanel& moduleOf (DualCompEditor& editor, int stage)
{
    DragPanel* byStage[] { &editor.getSaturationPanel(), &editor.getFetPanel(), &editor.getOptoPanel(),
                           &editor.getPreWidthPanel(), &editor.getPostWidthPanel() };
    return *byStage[stage];
}

// Reads the rack from left to right as stage numbers, by finding each panel's address among the
// five modules. A panel that matches none adds nothing, which leaves the result shorter and fails
// the comparison.
std::vector<int> stageOrder (DualCompEditor& editor)
{
    std::vector<int> order;
    for (auto* panel : editor.getPanels())
        for (int stage = 0; stage < 5; ++stage)
            if (panel == &moduleOf (editor, stage))
                order.push_back (stage);
    return order;
}

Details detailsFor (DragPanel& module, juce::Point<int> at)
{
    return { module.getDragId(), &module, at };
}

// Counts what the host hears of ROUTING_STATE, and what the editor had stored by then.
struct RoutingWatch : juce::AudioProcessorParameter::Listener
{
    // Listening starts here, so a parameter set earlier in a test is not counted. Declare the
    // watch after the processor and the editor: it is then destroyed first, while the parameter it
    // unregisters from still exists.
    RoutingWatch (DualCompProcessor& p, DualCompEditor& e)
        : parameter (*p.parameters.getParameter (ParamID::ROUTING_STATE)), editor (e)
    {
        parameter.addListener (this);
    }
    ~RoutingWatch() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        ++changes;
        // Sampled inside the callback, since a look after the drop could not tell whether the
        // editor stored the state before or after notifying.
        stateSeenByEditor = editor.getLastRoutingState();
    }
    void parameterGestureChanged (int, bool) override { ++gestures; }

    juce::AudioProcessorParameter& parameter;
    DualCompEditor& editor;
    int changes = 0, gestures = 0, stateSeenByEditor = -1;
};
} // namespace

TEST (RackDragAndDrop, TheVisualOrderRanksAsTheEngineDecodesIt)
{
    DualCompProcessor p;
    // The number is the rank of the order among the 120 possible ones, from 0 for 0 1 2 3 4 to 119
    // for the reverse.
    for (const auto state : { 0, 13, 37, 105, 119 })
    {
        SCOPED_TRACE (state);
        // Set before the editor is built, so that its constructor lays the rack out from this
        // state without any timer callback.
        test::setParameter (p, ParamID::ROUTING_STATE, (float) state);
        DualCompEditor editor (p);
        EXPECT_EQ (editor.calculateRoutingStateFromVisualOrder(), state);
    }
}

TEST (RackDragAndDrop, ADropSwapsTwoModulesAndWritesTheOrderOnce)
{
    // From the natural order, the post-width module (slot 4) dropped at x.
    struct Case
    {
        int x;
        std::vector<int> order;
        // The rank counts, for each slot, the smaller stages still unused, weighted 24, 6, 2 and
        // 1. For 4 1 2 3 0 that is 4 * 24 + 1 * 6 + 1 * 2 + 1 = 105.
        int state;
    };
    // Every row is an exchange and not an insertion: the held module and the one in the target
    // slot trade places while the other three stay put.
    const Case cases[] {
        { 100, { 4, 1, 2, 3, 0 }, 105 }, // the Part's own example
        { -40, { 4, 1, 2, 3, 0 }, 105 }, // left of the rack counts as the first slot
        { 300, { 0, 4, 2, 3, 1 }, 21 },  // 262..459 is the second slot
        { 460, { 0, 1, 4, 3, 2 }, 5 },
        { 855, { 0, 1, 2, 4, 3 }, 1 },   // the last point of the fourth slot
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        DualCompProcessor p;
        // The default order is a different one, so the natural order is set explicitly, before the
        // watch starts to count.
        test::setParameter (p, ParamID::ROUTING_STATE, 0.0f);
        DualCompEditor editor (p);
        RoutingWatch watch (p, editor);
        auto& held = editor.getPostWidthPanel();

        editor.dragOperationStarted (detailsFor (held, { 950, 100 }));
        EXPECT_EQ (editor.getDraggedSlot(), 4);
        EXPECT_FALSE (held.isVisible());
        // The processor is told which stage is held as soon as the lift begins, before anything
        // has been dropped.
        EXPECT_EQ (p.liftedStage.load(), (int) kPostWidthStage);

        editor.itemDragMove (detailsFor (held, { c.x, 300 }));
        EXPECT_EQ (editor.getHoverSlot(), layout::dropSlotForX (c.x));
        EXPECT_TRUE (editor.getDropHighlight().isVisible());
        EXPECT_EQ (editor.getDropHighlight().getBounds(), layout::highlightArea (editor.getHoverSlot()));

        editor.itemDropped (detailsFor (held, { c.x, 300 }));
        EXPECT_EQ (stageOrder (editor), c.order);
        EXPECT_EQ (test::parameterValue (p, ParamID::ROUTING_STATE), (float) c.state);
        // One notification for the whole swap means the host never hears of a half-finished order.
        EXPECT_EQ (watch.changes, 1);
        EXPECT_EQ (watch.gestures, 0);
        EXPECT_EQ (watch.stateSeenByEditor, c.state); // stored before the host heard of it
        EXPECT_EQ (p.liftedStage.load(), -1);
        EXPECT_EQ (editor.getDraggedSlot(), -1);
        EXPECT_FALSE (editor.getDropHighlight().isVisible());
        EXPECT_TRUE (held.isVisible());
        EXPECT_TRUE (editor.isAnimating()); // both glide into their slots

        // The refresh loop sees the state it was built from and rebuilds nothing.
        editor.timerCallback();
        // A rebuild would place the modules at once and end the glide, so an animation still
        // running shows that none took place.
        EXPECT_TRUE (editor.isAnimating());
        editor.dragOperationEnded (detailsFor (held, { c.x, 300 }));
    }
}

TEST (RackDragAndDrop, WaysBackToIdleLeaveTheOrderAsItWas)
{
    // Each way ends a drag without a swap by the user. The checks after the switch are shared, so
    // a new way only needs its own events above them.
    enum class Way
    {
        OwnSlot,
        ReleasedOutside,
        ForeignSource,
        DropWithoutLift,
        RebuiltWhileHeld
    };
    for (const auto way : { Way::OwnSlot, Way::ReleasedOutside, Way::ForeignSource, Way::DropWithoutLift,
                            Way::RebuiltWhileHeld })
    {
        SCOPED_TRACE ((int) way);
        DualCompProcessor p;
        DualCompEditor editor (p);
        RoutingWatch watch (p, editor);
        const auto before = stageOrder (editor);
        auto& fet = editor.getFetPanel(); // slot 2 in the default order
        auto& opto = editor.getOptoPanel();
        const auto ownSlot = layout::slot (2);

        if (way != Way::DropWithoutLift)
            editor.dragOperationStarted (detailsFor (fet, { ownSlot.getX() + 20, 100 }));
        // The lift must have taken effect before the way back is tried, or the checks below would
        // pass without testing anything.
        ASSERT_EQ (p.liftedStage.load(), way == Way::DropWithoutLift ? -1 : (int) kFetStage);

        switch (way)
        {
            case Way::OwnSlot:
                // 60 points into the module's own slot, so the target equals the origin and no
                // state is written.
                editor.itemDropped (detailsFor (fet, { ownSlot.getX() + 60, 300 }));
                EXPECT_TRUE (editor.isAnimating()); // it settles back from where it was let go
                break;
            case Way::ReleasedOutside:
                editor.itemDragMove (detailsFor (fet, { 1000, 300 }));
                // Leaving the rack clears the hover slot and the highlight. The module is still
                // held at this point, and the end of the drag is what puts it back.
                editor.itemDragExit (detailsFor (fet, { 1300, 300 }));
                EXPECT_EQ (editor.getHoverSlot(), -1);
                EXPECT_FALSE (editor.getDropHighlight().isVisible());
                editor.dragOperationEnded (detailsFor (fet, { 1300, 300 }));
                break;
            case Way::ForeignSource:
                // The FET module is held but the drop names the opto module. The drop must not
                // move either of them, yet it still has to put the held one down.
                editor.itemDropped (detailsFor (opto, { 100, 300 }));
                break;
            case Way::DropWithoutLift:
                editor.itemDropped (detailsFor (fet, { 100, 300 }));
                break;
            case Way::RebuiltWhileHeld:
                test::setParameter (p, ParamID::ROUTING_STATE, 0.0f); // automation moves the rack
                // The watch also hears the test's own write, so the count restarts here and what
                // remains would be a write by the editor.
                watch.changes = 0;
                editor.timerCallback();
                EXPECT_EQ (editor.getDraggedSlot(), -1);
                EXPECT_FALSE (editor.isAnimating());
                // State 0 puts the FET module in slot 1 instead of 2. It stands there at once,
                // without a glide.
                EXPECT_EQ (fet.getBounds(), layout::slot (1));
                editor.itemDropped (detailsFor (fet, { 100, 300 })); // the drop that follows changes nothing
                break;
        }

        EXPECT_EQ (watch.changes, 0);
        const auto natural = std::vector<int> { 0, 1, 2, 3, 4 };
        EXPECT_EQ (stageOrder (editor), way == Way::RebuiltWhileHeld ? natural : before);
        EXPECT_EQ (p.liftedStage.load(), -1);
        EXPECT_EQ (editor.getDraggedSlot(), -1);
        EXPECT_EQ (editor.getHoverSlot(), -1);
        for (auto* panel : editor.getPanels())
            EXPECT_TRUE (panel->isVisible());
    }
}

TEST (RackDragAndDrop, AcceptsOnlyTheFiveModules)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    // The source component is null, so the answer has to come from the drag id alone and must not
    // touch the component.
    for (const auto* id : { dragid::sat, dragid::fet, dragid::opto, dragid::preWidth, dragid::postWidth })
        EXPECT_TRUE (editor.isInterestedInDragSource ({ juce::String (id), nullptr, {} }));
    for (const auto* id : { "", "SAT", "sat_panel", "OUTPUT_PANEL" })
        EXPECT_FALSE (editor.isInterestedInDragSource ({ juce::String (id), nullptr, {} }));
}

TEST (RackDragAndDrop, TheFrameworksFadingPictureIsHiddenSoTheModuleShowsOnce)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    auto& fet = editor.getFetPanel();
    juce::Component hosts, picture, fadingCopy; // a host's child, the drag picture, its fade-out copy
    editor.addAndMakeVisible (hosts);
    editor.addAndMakeVisible (picture);

    editor.dragOperationStarted (detailsFor (fet, { 500, 100 }));
    // A lower child index is painted first, which keeps the highlight behind the picture being
    // dragged.
    EXPECT_LT (editor.getIndexOfChildComponent (&editor.getDropHighlight()), editor.getIndexOfChildComponent (&picture));
    editor.removeChildComponent (&picture); // as the framework does before the drop
    // The copy joins the editor during the drag, while the host's child was there before the lift.
    // That difference lets the drop hide one and leave the other visible.
    editor.addAndMakeVisible (fadingCopy);
    editor.itemDropped (detailsFor (fet, { 100, 300 }));

    EXPECT_FALSE (fadingCopy.isVisible());
    EXPECT_TRUE (hosts.isVisible());
    EXPECT_TRUE (fet.isVisible());
    editor.removeChildComponent (&fadingCopy);
    editor.removeChildComponent (&hosts);
}
