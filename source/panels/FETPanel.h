#pragma once

#include <array>
#include <memory>

#include "displays/RenderedVUMeter.h"
#include "panels/ButtonGroupBinding.h"
#include "panels/DragPanel.h"
#include "panels/StereoModeSelector.h"

// The FET compressor module: input, output, attack, release and sidechain filter, the
// stereo-mode block, the five ratio buttons, the sidechain switches and its GR meter.
class FETPanel : public DragPanel
{
public:
    FETPanel (juce::AudioProcessorValueTreeState& parameters, RackStyles& styles, ui::Assets& assets);
    ~FETPanel() override;

    void resized() override;

    RenderedVUMeter& getMeter() noexcept { return meter; }
    LedToggleButton& getExtKey() noexcept { return extKey.button; }
    juce::TextButton& getRatioButton (int index) { return ratios[(size_t) index]; }
    StereoModeSelector& getStereoMode() noexcept { return stereoMode; }

private:
    ModuleKnob input, output, attack, release, scHpf;
    StereoModeSelector stereoMode;
    std::array<juce::TextButton, 5> ratios;
    juce::Label ratioLabel;
    std::unique_ptr<ButtonGroupBinding> ratioBinding;
    ModuleSwitch scListen, extKey;
    RenderedVUMeter meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FETPanel)
};
