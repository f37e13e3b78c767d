/*
 * Declares a reusable mode block that takes its parameter ID, look-and-feel and legend colour from
 * the owner, so each compressor can have its own; the look-and-feel must outlive it.
 */
#pragma once

#include <array>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/ButtonGroupBinding.h"

// The compressors' four-button stereo-mode block: linked, mid/side, mid only, side only,
// with its "STEREO" legend below.
class StereoModeSelector : public juce::Component
{
public:
    StereoModeSelector (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                        juce::LookAndFeel& buttonLookAndFeel, juce::Colour legendColour);
    ~StereoModeSelector() override;

    void resized() override;

    // Valid indices are 0 to 3, in mode order; the access is unchecked.
    juce::TextButton& getButton (int index) { return buttons[(size_t) index]; }

private:
    std::array<juce::TextButton, 4> buttons;
    juce::Label legend;
    std::unique_ptr<ButtonGroupBinding> binding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoModeSelector)
};
