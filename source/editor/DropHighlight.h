#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The lit plate over the slot a held module would land in. A component of its own, so it
// sits above the modules yet below the framework's picture of the held module.
class DropHighlight : public juce::Component
{
public:
    DropHighlight()
    {
        setInterceptsMouseClicks (false, false);
        setVisible (false);
    }

    // Shows the plate over a slot, or hides it for -1.
    void showOver (int slot);
    int getSlot() const noexcept { return slot; }

    void paint (juce::Graphics& g) override;

private:
    int slot = -1;
};
