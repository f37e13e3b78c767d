#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "displays/PhosphorHousing.h"
#include "displays/WaveScopeModel.h"

// The saturation module's waveform scope: bezel, phosphor trace and glass. The refresh
// loop feeds and steps the model and repaints when it asks; clicks pass through.
class PhosphorWaveScope : public ui::PhosphorHousing
{
public:
    explicit PhosphorWaveScope (ui::Assets& assets);

    ui::WaveScopeModel& getModel() noexcept { return model; }

    // Asks for a repaint of the trace for the next paint: only the part of the glass that
    // it lit or will light.
    void repaintTrace() { askForTrace(); }

    void paint (juce::Graphics& g) override;

private:
    ui::PhosphorScreen& screen() noexcept override { return model.getScreen(); }

    ui::WaveScopeModel model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhosphorWaveScope)
};
