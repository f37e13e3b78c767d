/*
 * Configures sliders, selector buttons and captions so that they look and read alike wherever they
 * appear. A knob goes through setupRackKnob() first and attachRackSlider() second, because the
 * second step reads back settings the first one stored in the slider. Nothing here takes ownership
 * of a control or a look-and-feel; the caller keeps the returned attachment for as long as the
 * binding should last.
 */
#include "panels/ControlSetup.h"

#include "lookandfeel/Rack.h"

namespace
{
constexpr int kKnobTextBoxWidth = 62;
constexpr int kKnobTextBoxHeight = 18;
} // namespace

namespace ui
{
void setupRackKnob (juce::Slider& slider, juce::LookAndFeel& lookAndFeel, juce::Colour tickColour,
                    double doubleClickValue, const juce::String& suffix, int decimals)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, tickColour);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, kKnobTextBoxWidth, kKnobTextBoxHeight);
    slider.setDoubleClickReturnValue (true, doubleClickValue);
    slider.setTextValueSuffix (suffix);
    slider.setNumDecimalPlacesToDisplay (decimals);
}

std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
    attachRackSlider (juce::AudioProcessorValueTreeState& parameters, const char* parameterId, juce::Slider& slider)
{
    if (parameters.getParameter (parameterId) == nullptr)
        return {};

    // The attachment's constructor replaces the double-click value with the parameter's default,
    // so the slider's own setting is saved here and restored afterwards.
    const auto doubleClickValue = slider.getDoubleClickReturnValue();
    const auto returnsOnDoubleClick = slider.isDoubleClickReturnEnabled();
    auto attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, parameterId, slider);
    slider.setDoubleClickReturnValue (returnsOnDoubleClick, doubleClickValue);
    // Without these functions the slider formats its value from its own suffix and decimal count.
    // updateText() then redraws the read-out the attachment had already written.
    slider.textFromValueFunction = nullptr;
    slider.valueFromTextFunction = nullptr;
    slider.updateText();
    return attachment;
}

// Both buttons and texts must hold at least count entries. The returned pointers refer into the
// caller's array, which must not move while they are in use.
std::vector<juce::Button*> setupSelectorButtons (juce::Component& parent, juce::TextButton* buttons,
                                                 const char* const* texts, int count, juce::LookAndFeel& lookAndFeel)
{
    std::vector<juce::Button*> group;
    for (int i = 0; i < count; ++i)
    {
        buttons[i].setButtonText (texts[i]);
        buttons[i].setLookAndFeel (&lookAndFeel);
        parent.addAndMakeVisible (buttons[i]);
        group.push_back (&buttons[i]);
    }
    return group;
}

void setupCaption (juce::Label& label, const juce::String& text, juce::Colour colour, const juce::Font& font,
                   juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, colour);
    label.setFont (font);
    label.setMinimumHorizontalScale (Rack::kTightestSqueeze);
    // A label's default border would take room from the text in these small bounds.
    label.setBorderSize ({});
    label.setInterceptsMouseClicks (false, false);
}
} // namespace ui
