#pragma once

#include "displays/RenderedVUMeter.h"
#include "panels/DragPanel.h"
#include "panels/StereoModeSelector.h"

// The opto compressor module, printed dark on its light faceplate: gain, peak reduction
// and sidechain filter, the stereo-mode block, the sidechain switches and its GR meter.
class OptoPanel : public DragPanel
{
public:
    static constexpr juce::uint32 kDarkPrint = 0xFF1A1A1A;

    OptoPanel (juce::AudioProcessorValueTreeState& parameters, RackStyles& styles, ui::Assets& assets);

    juce::Colour legendColour() const override;
    void resized() override;

    RenderedVUMeter& getMeter() noexcept { return meter; }
    LedToggleButton& getExtKey() noexcept { return extKey.button; }
    StereoModeSelector& getStereoMode() noexcept { return stereoMode; }

private:
    ModuleKnob gain, peakReduction, scHpf;
    StereoModeSelector stereoMode;
    ModuleSwitch scListen, extKey;
    RenderedVUMeter meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptoPanel)
};
