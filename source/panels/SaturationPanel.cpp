/*
 * Puts together the saturation module: two knobs, a pair of buttons sharing the SAT_TYPE
 * parameter, and the scope. The constructor sets up the buttons first and then hands their group
 * to the binding. The destructor undoes this in reverse.
 */
#include "panels/SaturationPanel.h"

#include "panels/ControlSetup.h"
#include "panels/DragIds.h"
#include "panels/ModuleGrid.h"
#include "processor/ParameterIds.h"

namespace
{
constexpr int kPairWidth = 128;
constexpr int kButtonWidth = 62;
constexpr int kButtonHeight = 26;
constexpr int kButtonsTop = 278;
// Offset of the second button from the first: 62 of button plus a gap of 4. Adding the second
// button's 62 gives kPairWidth, 128, so the three values change together.
constexpr int kSecondButton = 66;
constexpr int kCaptionTop = 310;
} // namespace

SaturationPanel::SaturationPanel (juce::AudioProcessorValueTreeState& tree, RackStyles& rackStyles, ui::Assets& artwork)
    : DragPanel (dragid::sat, "SATURATION", tree, rackStyles, ParamID::SAT_BYPASS, artwork, "sat"),
      scope (artwork)
{
    addKnob (input, "Input", ParamID::INPUT, 0.0, " dB", 1);
    addKnob (drive, "Drive", ParamID::DRIVE, 0.0, {}, 1);

    const char* texts[] { "EVEN", "ODD" };
    auto group = ui::setupSelectorButtons (*this, harmonics.data(), texts, (int) harmonics.size(), styles.selector);
    setupLabel (harmonicsLabel, "Harmonics");
    harmonicsBinding = std::make_unique<ButtonGroupBinding> (parameters.getParameter (ParamID::SAT_TYPE), std::move (group));

    addAndMakeVisible (scope);
}

SaturationPanel::~SaturationPanel()
{
    // The binding goes before the buttons are altered, and the buttons let go of the shared
    // look-and-feel, which belongs to the rack styles and not to this panel.
    harmonicsBinding.reset();
    for (auto& button : harmonics)
        button.setLookAndFeel (nullptr);
}

void SaturationPanel::resized()
{
    DragPanel::resized();
    const auto w = getWidth();
    grid::place (input, w, 0, grid::kKnobRows[0]);
    grid::place (drive, w, 1, grid::kKnobRows[0]);

    const auto x0 = (w - kPairWidth) / 2;
    harmonics[0].setBounds (x0, kButtonsTop, kButtonWidth, kButtonHeight);
    harmonics[1].setBounds (x0 + kSecondButton, kButtonsTop, kButtonWidth, kButtonHeight);
    harmonicsLabel.setBounds (0, kCaptionTop, w, grid::kCaptionHeight);
    scope.setBounds (grid::display (w));
}
