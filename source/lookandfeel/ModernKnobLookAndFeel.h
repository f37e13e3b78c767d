#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Rotary knobs drawn from the filmstrip artwork. Declared here so the rack's shared
// styles can name it; its drawing comes with the knob skin.
class ModernKnobLookAndFeel : public juce::LookAndFeel_V4
{
};
