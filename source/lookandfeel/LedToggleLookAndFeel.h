#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Toggles shown as a lit or dark LED with a caption. Declared here so the rack's shared
// styles can name it; its drawing comes with the button skin.
class LedToggleLookAndFeel : public juce::LookAndFeel_V4
{
};
