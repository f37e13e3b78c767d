#pragma once

#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// A row of selector buttons bound both ways to one parameter: exactly one button is lit,
// the one the parameter's value selects, and a click on button i sets the parameter to i.
// Choice parameters select by their rounded index; a switch lights its second button
// while it is on (EVEN / ODD).
class ButtonGroupBinding
{
public:
    // The buttons stay owned by the caller and must outlive the binding. A missing
    // parameter leaves the buttons unbound and dark.
    ButtonGroupBinding (juce::RangedAudioParameter* parameter, std::vector<juce::Button*> buttons);
    ~ButtonGroupBinding();

    // What a click on button i does: light it alone, then tell the host.
    void select (int index);

    // The button a parameter value (in its own units) lights.
    static int buttonFor (float value, int numButtons, bool isSwitch) noexcept;

private:
    void show (float value);

    juce::RangedAudioParameter* parameter;
    std::vector<juce::Button*> buttons;
    bool isSwitch;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (ButtonGroupBinding)
};
