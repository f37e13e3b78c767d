#pragma once

#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Set-up shared by every knob and printed caption of the rack, in the modules and on the
// editor's own output section and ZAP! strip.
namespace ui
{
// A rotary knob with its value read-out below: the look-and-feel draws the filmstrip, the
// tick colour prints its scale, a double-click (or alt-click) returns to the given value.
void setupRackKnob (juce::Slider& slider, juce::LookAndFeel& lookAndFeel, juce::Colour tickColour,
                    double doubleClickValue, const juce::String& suffix, int decimals);

// Binds a slider set up as above to its parameter, keeping the slider's own double-click
// value and read-out (suffix, decimals) over the ones the attachment brings. Null when
// the parameter does not exist.
std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
    attachRackSlider (juce::AudioProcessorValueTreeState& parameters, const char* parameterId, juce::Slider& slider);

// A row of selector buttons with their legends, drawn by the look-and-feel, made visible
// children of the parent; answers them in order, for their ButtonGroupBinding.
std::vector<juce::Button*> setupSelectorButtons (juce::Component& parent, juce::TextButton* buttons,
                                                 const char* const* texts, int count, juce::LookAndFeel& lookAndFeel);

// A printed caption: one line, squeezed sideways rather than cut, and transparent to
// clicks so the module underneath can still be picked up.
void setupCaption (juce::Label& label, const juce::String& text, juce::Colour colour, const juce::Font& font,
                   juce::Justification justification);
} // namespace ui
