#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"
#include "displays/ImagerModel.h"

// A width module's stereo imager: bezel, the goniometer's phosphor, the correlation
// indicator under it and the glass. The refresh loop feeds and steps the model and
// repaints when it asks; clicks pass through.
class PhosphorImager : public juce::Component
{
public:
    explicit PhosphorImager (ui::Assets& assets);

    ui::ImagerModel& getModel() noexcept { return model; }

    void paint (juce::Graphics& g) override;

private:
    void drawCorrelation (juce::Graphics& g, float k) const;

    ui::Assets& assets;
    bool looked = false;
    int bezel = -1, glass = -1;
    ui::ImagerModel model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhosphorImager)
};
