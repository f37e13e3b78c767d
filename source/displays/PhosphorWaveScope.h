#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"
#include "displays/WaveScopeModel.h"

// The saturation module's waveform scope: bezel, phosphor trace and glass. The refresh
// loop feeds and steps the model and repaints when it asks; clicks pass through.
class PhosphorWaveScope : public juce::Component
{
public:
    explicit PhosphorWaveScope (ui::Assets& assets);

    ui::WaveScopeModel& getModel() noexcept { return model; }

    void paint (juce::Graphics& g) override;

private:
    ui::Assets& assets;
    bool looked = false;
    int bezel = -1, glass = -1;
    ui::WaveScopeModel model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhosphorWaveScope)
};
