/*
 * Shows the tooltip of the control under the pointer as a child component placed inside its
 * parent. Mouse events lead to pointerOver, which remembers the control, its text and where the
 * pointer came to rest, and starts the delay. showIfDue then shows the box once the rest has
 * lasted long enough. Positions are in the parent's coordinates, and without a parent nothing is
 * shown.
 */
#include "editor/HoverTooltip.h"

namespace
{
juce::TooltipWindow::LookAndFeelMethods* tooltipLook (juce::Component& c)
{
    return dynamic_cast<juce::TooltipWindow::LookAndFeelMethods*> (&c.getLookAndFeel());
}
} // namespace

HoverTooltip::HoverTooltip()
{
    // The box can lie under the pointer; taking the mouse would cut off the control beneath it.
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    // The look-and-feel rounds the box's corners: the rack shows through them.
    setOpaque (false);
    setAccessible (false);
    setVisible (false);
}

juce::String HoverTooltip::tipFor (juce::Component* control)
{
    if (control == nullptr || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
        || control->isCurrentlyBlockedByAnotherModalComponent())
        return {};
    if (auto* client = dynamic_cast<juce::TooltipClient*> (control))
        return client->getTooltip();
    return {};
}

void HoverTooltip::follow (const juce::MouseEvent& event)
{
    if (auto* parent = getParentComponent())
        pointerOver (event.eventComponent, event.getEventRelativeTo (parent).position, juce::Time::getMillisecondCounter());
}

void HoverTooltip::mouseExit (const juce::MouseEvent& event)
{
    // Moving from one control to the next leaves the pointer inside the editor; the enter
    // that follows takes it from there.
    auto* parent = getParentComponent();
    if (parent == nullptr || ! parent->getLocalBounds().toFloat().contains (event.getEventRelativeTo (parent).position))
        pointerLeft();
}

void HoverTooltip::pointerOver (juce::Component* control, juce::Point<float> position, juce::uint32 now)
{
    pointer = position;
    if (dismissed)
    {
        if (position == restingAt)
            return;
        dismissed = false;
        // With no control remembered, the comparison below counts as a change, so the delay starts
        // over.
        under = nullptr; // taken up afresh below
    }

    const auto tip = tipFor (control);
    const bool changed = control != under.getComponent() || tip != tipUnder;
    under = control;
    tipUnder = tip;
    // Distance is measured from the resting place, not the last event, so jitter keeps the rest
    // running while a slow creep eventually restarts it.
    if (changed || position.getDistanceFrom (restingAt) > kRestingPixels)
    {
        restingAt = position;
        restingSince = now;
    }

    if (! changed)
    {
        // Still on the same control: a running delay looks at the rest when it ends.
        if (! isShowingTip() && tip.isNotEmpty() && ! isTimerRunning())
            startTimer ((int) kDelayMs);
        return;
    }

    // The unsigned difference stays right when the millisecond counter wraps.
    if (isShowingTip() || (hiddenAt && now - *hiddenAt < kReplaceWithinMs))
    {
        stopTimer();
        if (tip.isEmpty())
            hide (now);
        else
            show (tip);
        return;
    }

    if (tip.isEmpty())
        stopTimer();
    else
        startTimer ((int) kDelayMs);
}

void HoverTooltip::pointerLeft()
{
    stopTimer();
    under = nullptr;
    tipUnder = {};
    hide (juce::Time::getMillisecondCounter());
}

void HoverTooltip::dismiss()
{
    stopTimer();
    hide (juce::Time::getMillisecondCounter());
    hiddenAt.reset(); // after a click the next tip waits its delay again
    dismissed = true;
    restingAt = pointer;
}

void HoverTooltip::showIfDue (juce::uint32 now)
{
    // A juce::Timer repeats until stopped, so this makes each delay run once.
    stopTimer();
    if (dismissed || isShowingTip())
        return;
    // Asked again because a mouse button may have gone down or the text changed during the delay.
    const auto tip = tipFor (under.getComponent());
    if (tip.isEmpty())
        return;
    const auto rested = now - restingSince;
    if (rested < kDelayMs)
    {
        // Waits only for the remainder: if the pointer last moved 300 ms into the delay, the timer
        // runs 300 ms more.
        startTimer ((int) (kDelayMs - rested));
        return;
    }
    tipUnder = tip;
    show (tip);
}

void HoverTooltip::show (const juce::String& tip)
{
    auto* parent = getParentComponent();
    auto* look = tooltipLook (*this);
    if (parent == nullptr || look == nullptr)
        return;
    shown = tip;
    setBounds (look->getTooltipBounds (tip, pointer.roundToInt(), parent->getLocalBounds()));
    setVisible (true);
    toFront (false);
    repaint();
}

void HoverTooltip::hide (juce::uint32 now)
{
    // Returning early keeps hiddenAt at the moment a visible tip went away, so crossing bare areas
    // does not prolong the quick-replace time.
    if (! isVisible())
        return;
    setVisible (false);
    shown = {};
    hiddenAt = now;
}

void HoverTooltip::paint (juce::Graphics& g)
{
    if (auto* look = tooltipLook (*this))
        look->drawTooltip (g, shown, getWidth(), getHeight());
}
