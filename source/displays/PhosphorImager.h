#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "displays/ImagerModel.h"
#include "displays/PhosphorHousing.h"

// A width module's stereo imager: bezel, the goniometer's phosphor, the correlation
// indicator under it and the glass. The refresh loop feeds and steps the model and
// repaints when it asks; clicks pass through.
class PhosphorImager : public ui::PhosphorHousing
{
public:
    explicit PhosphorImager (ui::Assets& assets);

    ui::ImagerModel& getModel() noexcept { return model; }

    // As the waveform scope's: repaints only the glass the trace lit or will light, and
    // the correlation indicator's strip.
    void repaintTrace();
    juce::Rectangle<int> getPendingRepaintArea() const noexcept override
    {
        return glassView.getPendingArea().getUnion (pendingStrip);
    }

    void paint (juce::Graphics& g) override;

private:
    ui::PhosphorScreen& screen() noexcept override { return model.getScreen(); }
    juce::Rectangle<int> indicatorStrip() const noexcept;
    void drawCorrelation (juce::Graphics& g, float k) const;

    ui::ImagerModel model;
    juce::Rectangle<int> pendingStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhosphorImager)
};
