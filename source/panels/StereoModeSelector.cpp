/*
 * Lays out four mode buttons as a two-by-two block with a legend below, and binds them as one
 * group to a single parameter. A button's position in the array is the mode's index, shared by the
 * texts, the tooltips and the choice list in the parameter layout. Reordering one of them means
 * reordering all.
 */
#include "panels/StereoModeSelector.h"

#include "lookandfeel/Rack.h"
#include "panels/ControlSetup.h"

namespace
{
const char* const kModeTexts[] { "L/R", "M/S", "MID", "SIDE" };
const char* const kModeTooltips[] {
    "Stereo linked: one detector, same gain on left and right",
    "Mid/side unlinked: mid and side compressed separately",
    "Compress the mid only; the side passes through",
    "Compress the side only; the mid passes through",
};

constexpr int kGap = 4;
constexpr int kMaxButtonWidth = 36;
constexpr int kButtonHeight = 24;
constexpr int kTopRow = 18;
constexpr int kBottomRow = 46;
constexpr int kLegendTop = 78;
constexpr int kLegendHeight = 12;
} // namespace

StereoModeSelector::StereoModeSelector (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                                        juce::LookAndFeel& buttonLookAndFeel, juce::Colour legendColour)
{
    auto group = ui::setupSelectorButtons (*this, buttons.data(), kModeTexts, (int) buttons.size(), buttonLookAndFeel);
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i].setTooltip (kModeTooltips[i]);

    ui::setupCaption (legend, "STEREO", legendColour, Rack::uiFont (10.0f, 1.0f, 0.18f), juce::Justification::centred);
    addAndMakeVisible (legend);

    // Between the buttons the module underneath takes the mouse, so it can be picked up.
    setInterceptsMouseClicks (false, true);

    binding = std::make_unique<ButtonGroupBinding> (parameters.getParameter (parameterId), std::move (group));
}

StereoModeSelector::~StereoModeSelector()
{
    // Drop the binding while the buttons are still whole, then detach them from a look-and-feel
    // this component only borrows.
    binding.reset();
    for (auto& button : buttons)
        button.setLookAndFeel (nullptr);
}

void StereoModeSelector::resized()
{
    const auto w = getWidth();
    // Buttons shrink with the block but stop growing at 36. At a width of 100, bw is 36, x0 is 12
    // and x1 is 52; at 60, bw is 28, x0 is 0 and x1 is 32.
    const auto bw = juce::jmin ((w - kGap) / 2, kMaxButtonWidth);
    const auto x0 = (w - 2 * bw - kGap) / 2;
    const auto x1 = x0 + bw + kGap;
    buttons[0].setBounds (x0, kTopRow, bw, kButtonHeight);
    buttons[1].setBounds (x1, kTopRow, bw, kButtonHeight);
    buttons[2].setBounds (x0, kBottomRow, bw, kButtonHeight);
    buttons[3].setBounds (x1, kBottomRow, bw, kButtonHeight);
    legend.setBounds (0, kLegendTop, w, kLegendHeight);
}
