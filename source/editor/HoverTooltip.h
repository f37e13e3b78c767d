#pragma once

#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

// The controls' tooltips, drawn inside the editor by its look-and-feel. The framework's
// tooltip window finds the control under the pointer by polling, eight times a second on
// its own timer, and turns on the desktop's pointer poll, ten times a second an X server
// round trip; this one follows the mouse events the editor passes it from all its
// children, and its only timer is the delay before a tip appears, which runs only until
// the tip shows.
//
// As the framework's: a tip appears once the pointer has rested on a control for 700 ms
// (moving less than 12 pixels), at the pointer; while one shows, or just after it went,
// another control's tip replaces it at once; a click or the wheel takes it away until the
// pointer moves again; a control without a tip, or leaving the editor, hides it.
class HoverTooltip : public juce::Component, private juce::Timer
{
public:
    static constexpr juce::uint32 kDelayMs = 700;
    static constexpr juce::uint32 kReplaceWithinMs = 500;
    static constexpr float kRestingPixels = 12.0f;

    HoverTooltip();

    // The pointer in the coordinates of the component the tooltip lies in.
    void pointerOver (juce::Component* control, juce::Point<float> position, juce::uint32 now);
    void pointerLeft();
    void dismiss();
    // Shows the tip of the control under the pointer once it has rested long enough;
    // otherwise waits for the rest of the delay.
    void showIfDue (juce::uint32 now);

    bool isShowingTip() const noexcept { return isVisible(); }
    const juce::String& getTipShown() const noexcept { return shown; }
    bool isWaiting() const noexcept { return isTimerRunning(); }

    void paint (juce::Graphics& g) override;

    // The editor's children's mouse events (the editor registers the tooltip for them).
    void mouseEnter (const juce::MouseEvent& event) override { follow (event); }
    void mouseMove (const juce::MouseEvent& event) override { follow (event); }
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent&) override { dismiss(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { dismiss(); }

private:
    static juce::String tipFor (juce::Component* control);
    void follow (const juce::MouseEvent& event);
    void show (const juce::String& tip);
    void hide (juce::uint32 now);
    void timerCallback() override { showIfDue (juce::Time::getMillisecondCounter()); }

    juce::Component::SafePointer<juce::Component> under;
    juce::String tipUnder, shown;
    juce::Point<float> pointer, restingAt;
    juce::uint32 restingSince = 0;
    std::optional<juce::uint32> hiddenAt; // when the last tip went, unless a click took it
    bool dismissed = false; // a click or the wheel: no tip until the pointer moves
};
