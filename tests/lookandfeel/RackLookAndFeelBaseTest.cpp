/*
 * Checks the value box under a rotary slider in its three states: lit, dark inside an unplugged
 * module, and open for typing. A small rig puts a real slider into a parent component, and the
 * tests paint that parent so that a mark on it can affect the box inside. Characters are
 * recognised by colour, counting amber pixels in the area of the box. A last test makes sure that
 * a label without a slider is left alone.
 */
#include <gtest/gtest.h>

#include "assets/Assets.h"
#include "lookandfeel/ModernKnobLookAndFeel.h"
#include "lookandfeel/Painting.h"
#include "lookandfeel/Rack.h"

namespace
{
constexpr float kScale = 2.0f;

// An 80 x 110 knob with its read-out below, inside a module-like parent.
struct KnobWithReadout
{
    explicit KnobWithReadout (RackLookAndFeelBase& lnf)
    {
        slider.setLookAndFeel (&lnf);
        slider.setRange (0.0, 10.0, 0.1);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 18);
        slider.setBounds (0, 0, 80, 110);
        slider.setValue (4.2, juce::dontSendNotification);
        module.setBounds (0, 0, 80, 110);
        module.addAndMakeVisible (slider);
    }
    ~KnobWithReadout() { slider.setLookAndFeel (nullptr); }

    // The first label among the slider's children, or null if there is none. The slider owns it,
    // so the pointer must not be kept past a change that rebuilds the text box.
    juce::Label* readout() const
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }

    // Declared before the slider and so destroyed after it, which lets the slider leave a parent
    // that still exists.
    juce::Component module;
    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
};

// Device columns in the area that carry bright amber characters.
int amberPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Amber means strong red with less than half as much blue: red 200 needs blue below
            // 100. Neither dark glass nor white text passes.
            count += (c.getRed() > 150 && c.getBlue() < c.getRed() / 2) ? 1 : 0;
        }
    return count;
}
} // namespace

// The read-out sits 4 points under the knob as an amber LCD; inside a module that is being
// photographed for its drag picture it shows only dark glass.
TEST (RackReadout, IsALitLcdUnderTheKnobAndDarkWhileUnplugged)
{
    ui::Assets assets;
    ModernKnobLookAndFeel lnf (assets);
    KnobWithReadout knob (lnf);
    auto* label = knob.readout();
    ASSERT_NE (label, nullptr);

    const auto layout = lnf.getSliderLayout (knob.slider);
    // The box is centred, (80 - 60) / 2 = 10, and sits at the bottom, 110 - 18 = 92. The knob
    // keeps the 88 points that remain above the gap.
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (10, 92, 60, 18));
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 80, 110 - 18 - 4));
    EXPECT_EQ (label->getBounds(), layout.textBoxBounds);
    EXPECT_EQ (label->getText(), "4.2");
    EXPECT_EQ (label->getFont().getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 12.0f);

    // The label's bounds are relative to the slider, which sits at the module's origin, so scaling
    // alone gives the box in the painted image.
    const auto box = (label->getBounds().toFloat() * kScale).toNearestInt();
    const auto lit = lnftest::paint (knob.module, kScale);
    lnftest::save (lit, "readout-lit");
    EXPECT_GT (amberPixels (lit, box), 20);
    // Two points in from the left edge at mid-height, where there is glass and no character.
    const auto glass = lit.getPixelAt (box.getX() + 4, box.getCentreY());
    EXPECT_EQ (glass.getAlpha(), 255);
    EXPECT_LT (glass.getBrightness(), 0.1f);

    // The mark goes on the module, two levels above the label, so it has to be found beyond the
    // direct parent.
    knob.module.getProperties().set ("rackUnplugged", true);
    const auto dark = lnftest::paint (knob.module, kScale);
    lnftest::save (dark, "readout-unplugged");
    EXPECT_EQ (amberPixels (dark, box), 0);
    EXPECT_EQ (dark.getPixelAt (box.getX() + 4, box.getCentreY()).getAlpha(), 255);
    // The knob above it is drawn as before.
    EXPECT_EQ (dark.getPixelAt (80, 80), lit.getPixelAt (80, 80));

    // Taking the mark away must bring the characters back: the dark look may last no longer than
    // the mark does.
    knob.module.getProperties().remove ("rackUnplugged");
    EXPECT_GT (amberPixels (lnftest::paint (knob.module, kScale), box), 20);
}

// Typing a value: the box turns to plain LCD glass and the editor it opens carries the
// amber text, selection, caret and focus outline.
TEST (RackReadout, EditingShowsAnAmberTextEditorOnLcdGlass)
{
    ui::Assets assets;
    ModernKnobLookAndFeel lnf (assets);
    KnobWithReadout knob (lnf);
    auto* label = knob.readout();
    ASSERT_NE (label, nullptr);
    label->setEditable (true);
    // Opens the editor from code, with no mouse click needed.
    label->showEditor();
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), Rack::lcdText);
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), Rack::lcdBg);
    // 0x59 is 89 of 255, about 35 percent, so the selected text stays readable; the focus outline
    // below uses about half.
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), Rack::lcdText.withAlpha ((juce::uint8) 0x59));
    EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), Rack::lcdText.withAlpha ((juce::uint8) 0x80));
    EXPECT_EQ (editor->findColour (juce::CaretComponent::caretColourId), Rack::lcdText);

    juce::Image image (juce::Image::ARGB, 60, 18, true);
    {
        juce::Graphics g (image);
        // Draws the label without its child editor, which would otherwise cover the glass. No
        // amber may appear here, or the old value would show behind the text being typed.
        lnf.drawLabel (g, *label);
    }
    EXPECT_EQ (image.getPixelAt (30, 9), Rack::lcdBg);
    EXPECT_EQ (amberPixels (image, image.getBounds()), 0);
    // Closes the editor and discards its contents; the editor pointer is not used after this.
    label->hideEditor (true);
}

// Labels that are not a slider's read-out keep the framework's drawing.
TEST (RackReadout, OtherLabelsAreDrawnTheStandardWay)
{
    ui::Assets assets;
    ModernKnobLookAndFeel lnf (assets);
    juce::Label label ({}, "GAIN");
    label.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    label.setLookAndFeel (&lnf);
    label.setBounds (0, 0, 60, 18);
    const auto painted = lnftest::paint (label, 1.0f);
    // The label's own red background must come through; LCD glass would have replaced it.
    EXPECT_EQ (painted.getPixelAt (2, 2), juce::Colours::red);
    label.setLookAndFeel (nullptr);
}
