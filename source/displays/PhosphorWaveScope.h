#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"
#include "displays/DisplayBackdrop.h"
#include "displays/GlassComposite.h"
#include "displays/PhosphorGlass.h"
#include "displays/WaveScopeModel.h"

// The saturation module's waveform scope: bezel, phosphor trace and glass. The refresh
// loop feeds and steps the model and repaints when it asks; clicks pass through.
class PhosphorWaveScope : public juce::Component
{
public:
    explicit PhosphorWaveScope (ui::Assets& assets);

    ui::WaveScopeModel& getModel() noexcept { return model; }

    // Asks for a repaint of the trace for the next paint: only the part of the glass that
    // it lit or will light. followTrace, called on the frames in between, widens a
    // repaint still pending to what the beam drew since.
    void repaintTrace();
    void followTrace();
    juce::Rectangle<int> getPendingRepaintArea() const noexcept { return glassView.getPendingArea(); }

    void paint (juce::Graphics& g) override;
    void resized() override { backdrop.forget (*this); }
    void moved() override { backdrop.forget (*this); }
    void parentHierarchyChanged() override { backdrop.forget (*this); }
    void alphaChanged() override { backdrop.followAlpha (*this); }

private:
    float unitScale() const noexcept { return (float) getWidth() / ui::kScopeHousingWidth; }

    ui::Assets& assets;
    bool looked = false;
    int bezel = -1, glass = -1;
    ui::WaveScopeModel model;
    ui::PhosphorGlass glassView;
    ui::DisplayBackdrop backdrop;
    ui::GlassComposite composite;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhosphorWaveScope)
};
