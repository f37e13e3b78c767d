#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Backlit selector buttons (ratio, harmonics, stereo mode). Declared here so the rack's
// shared styles can name it; its drawing comes with the button skin.
class RatioButtonLookAndFeel : public juce::LookAndFeel_V4
{
};
