#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/LedToggleButton.h"

// A module's knob with its caption and the attachment that binds it; the attachment goes
// first and the look-and-feel is let go before the slider, which outlives neither.
struct ModuleKnob
{
    juce::Slider slider;
    juce::Label label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    ~ModuleKnob()
    {
        attachment.reset();
        slider.setLookAndFeel (nullptr);
    }
};

// A module's LED switch ("SC Listen", "Ext Key") and its attachment.
struct ModuleSwitch
{
    LedToggleButton button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    ~ModuleSwitch()
    {
        attachment.reset();
        button.setLookAndFeel (nullptr);
    }
};
