#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"
#include "displays/DisplayBackdrop.h"
#include "displays/GlassComposite.h"
#include "displays/ImagerModel.h"
#include "displays/PhosphorGlass.h"

// A width module's stereo imager: bezel, the goniometer's phosphor, the correlation
// indicator under it and the glass. The refresh loop feeds and steps the model and
// repaints when it asks; clicks pass through.
class PhosphorImager : public juce::Component
{
public:
    explicit PhosphorImager (ui::Assets& assets);

    ui::ImagerModel& getModel() noexcept { return model; }

    // As the waveform scope's: repaints only the glass the trace lit or will light, and
    // the correlation indicator's strip.
    void repaintTrace();
    void followTrace();
    juce::Rectangle<int> getPendingRepaintArea() const noexcept { return glassView.getPendingArea().getUnion (pendingStrip); }

    void paint (juce::Graphics& g) override;
    void resized() override { backdrop.forget (*this); }
    void moved() override { backdrop.forget (*this); }
    void parentHierarchyChanged() override { backdrop.forget (*this); }
    void alphaChanged() override { backdrop.followAlpha (*this); }

private:
    float unitScale() const noexcept { return (float) getWidth() / ui::kScopeHousingWidth; }
    juce::Rectangle<int> indicatorStrip() const noexcept;
    void drawCorrelation (juce::Graphics& g, float k) const;

    ui::Assets& assets;
    bool looked = false;
    int bezel = -1, glass = -1;
    ui::ImagerModel model;
    ui::PhosphorGlass glassView;
    ui::DisplayBackdrop backdrop;
    ui::GlassComposite composite;
    juce::Rectangle<int> pendingStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhosphorImager)
};
