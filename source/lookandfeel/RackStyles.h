#pragma once

#include "lookandfeel/LedToggleLookAndFeel.h"
#include "lookandfeel/ModernKnobLookAndFeel.h"
#include "lookandfeel/RatioButtonLookAndFeel.h"

// The editor's shared control look-and-feels, handed to every module panel. The editor
// owns them and declares them before the panels, so they outlive every panel.
struct RackStyles
{
    ModernKnobLookAndFeel& knob;
    LedToggleLookAndFeel& led;        // "SC Listen", "Ext Key"
    LedToggleLookAndFeel& bypassLed;  // lit while the stage is active
    LedToggleLookAndFeel& warningLed; // "Ext Key" while no sidechain is connected
    RatioButtonLookAndFeel& selector; // ratio, harmonics and stereo-mode buttons
};
