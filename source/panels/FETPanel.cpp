/*
 * Assembles the FET compressor module on top of the shared panel frame. The constructor creates
 * and binds the controls, and resized() places them from the panel's width and height, mostly
 * through the shared grid. The ratio row is laid out here by its own arithmetic and bound as a
 * group to one parameter.
 */
#include "panels/FETPanel.h"

#include "panels/ControlSetup.h"
#include "panels/DragIds.h"
#include "panels/ModuleGrid.h"
#include "processor/ParameterIds.h"

namespace
{
constexpr int kRatioMargin = 32;
constexpr int kRatioGap = 4;
constexpr int kRatioTop = 514;
constexpr int kRatioHeight = 24;
constexpr int kRatioCaptionTop = 544;
} // namespace

FETPanel::FETPanel (juce::AudioProcessorValueTreeState& tree, RackStyles& rackStyles, ui::Assets& artwork)
    : DragPanel (dragid::fet, "FET COMP", tree, rackStyles, ParamID::FET_BYPASS, artwork, "fet"),
      stereoMode (tree, ParamID::FET_STEREO, rackStyles.selector, legendColour()),
      meter (artwork, "vu.face.gr")
{
    addKnob (input, "Input", ParamID::FET_INPUT, 0.0, " dB", 1);
    addKnob (output, "Output", ParamID::FET_OUTPUT, 0.0, " dB", 1);
    addKnob (attack, "Attack", ParamID::FET_ATTACK, 4.0, {}, 1);
    addKnob (release, "Release", ParamID::FET_RELEASE, 4.0, {}, 1);
    addKnob (scHpf, "SC HPF", ParamID::FET_SC_HPF, 20.0, " Hz", 0);
    addAndMakeVisible (stereoMode);

    // The order is the parameter's index order: clicking "ALL" sends 4. There must be as many
    // texts as ratio buttons.
    const char* texts[] { "4:1", "8:1", "12:1", "20:1", "ALL" };
    auto group = ui::setupSelectorButtons (*this, ratios.data(), texts, (int) ratios.size(), styles.selector);
    setupLabel (ratioLabel, "Ratio");
    ratioBinding = std::make_unique<ButtonGroupBinding> (parameters.getParameter (ParamID::FET_RATIO), std::move (group));

    addScListen (scListen, ParamID::FET_SC_LISTEN);
    addExtKey (extKey, ParamID::FET_SC_EXT);
    addAndMakeVisible (meter);
}

FETPanel::~FETPanel()
{
    // The binding's destructor clears the buttons' click handlers, so it runs while they still
    // exist.
    ratioBinding.reset();
    for (auto& button : ratios)
        button.setLookAndFeel (nullptr);
}

void FETPanel::resized()
{
    // The base class places the bypass LED; without this call it would have no bounds.
    DragPanel::resized();
    const auto w = getWidth(), h = getHeight();
    grid::place (input, w, 0, grid::kKnobRows[0]);
    grid::place (output, w, 1, grid::kKnobRows[0]);
    grid::place (attack, w, 0, grid::kKnobRows[1]);
    grid::place (release, w, 1, grid::kKnobRows[1]);
    grid::place (scHpf, w, 0, grid::kKnobRows[2]);
    stereoMode.setBounds (grid::rightBlock (w, grid::kKnobRows[2]));

    // The 32 points held back are four gaps of 4 plus 16 for the sides, and the division's
    // remainder is split between the sides. A width of 234 gives buttons 40 wide from x = 9,
    // ending at 225 with 9 left over.
    const auto span = w - kRatioMargin;
    const auto bw = span / 5;
    auto x = (span % 5 + 16) / 2;
    for (auto& button : ratios)
    {
        button.setBounds (x, kRatioTop, bw, kRatioHeight);
        x += bw + kRatioGap;
    }
    ratioLabel.setBounds (0, kRatioCaptionTop, w, grid::kCaptionHeight);

    scListen.button.setBounds (grid::scListen (h));
    extKey.button.setBounds (grid::extKey (h));
    meter.setBounds (grid::display (w));
}
