/*
 * Gives slider read-outs their LCD look. createSliderTextBox prepares the label's font and
 * colours, getSliderLayout leaves a gap above a read-out placed below the control, and drawLabel
 * paints the label through the cache, taking the font back from the label. Labels outside a slider
 * keep the stock drawing.
 */
#include "lookandfeel/RackLookAndFeelBase.h"

#include "lookandfeel/Rack.h"
#include "lookandfeel/Unplugged.h"

namespace
{
constexpr int kReadoutGap = 4;
constexpr float kEditCorner = 2.0f;
} // namespace

void RackLookAndFeelBase::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (dynamic_cast<juce::Slider*> (label.getParentComponent()) == nullptr)
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }

    const auto bounds = label.getLocalBounds().toFloat();
    if (label.isBeingEdited())
    {
        // The text editor draws the characters on top of this.
        g.setColour (Rack::lcdBg);
        g.fillRoundedRectangle (bounds, kEditCorner);
        return;
    }

    // The bounds are local to the label, so read-outs of equal size, text and font share one
    // cached image wherever they sit. The lit flag is part of the cache key, so an unplugged
    // window does not overwrite its lit image.
    readouts.draw (g, bounds, label.getText(), getLabelFont (label), juce::Justification::centred,
                   ! ui::isUnplugged (label));
}

juce::Label* RackLookAndFeelBase::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (Rack::monoFont (12.0f));
    label->setJustificationType (juce::Justification::centred);

    label->setColour (juce::Label::textColourId, Rack::lcdText);
    // Background and outline stay clear because drawLabel paints the whole window itself.
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);

    // The label hands its explicit colours to the editor it opens.
    const auto focused = Rack::lcdText.withAlpha ((juce::uint8) 0x80);
    label->setColour (juce::Label::textWhenEditingColourId, Rack::lcdText);
    label->setColour (juce::Label::backgroundWhenEditingColourId, Rack::lcdBg);
    label->setColour (juce::Label::outlineWhenEditingColourId, focused);
    label->setColour (juce::TextEditor::highlightColourId, Rack::lcdText.withAlpha ((juce::uint8) 0x59));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::focusedOutlineColourId, focused);
    label->setColour (juce::CaretComponent::caretColourId, Rack::lcdText);
    return label;
}

juce::Slider::SliderLayout RackLookAndFeelBase::getSliderLayout (juce::Slider& slider)
{
    auto layout = juce::LookAndFeel_V2::getSliderLayout (slider);
    // Shortens only the control, from its lower edge: 60 points of height become 56, and one of 3
    // points shrinks to 0, not below.
    if (slider.getTextBoxPosition() == juce::Slider::TextBoxBelow)
        layout.sliderBounds.removeFromBottom (juce::jmin (layout.sliderBounds.getHeight(), kReadoutGap));
    return layout;
}
