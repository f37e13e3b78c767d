#pragma once

#include "displays/PhosphorImager.h"
#include "panels/DragPanel.h"

// A width module (the rack has a pre- and a post-width one): width and mono-below, the
// sidechain listen switch and the stereo imager.
class WidthPanel : public DragPanel
{
public:
    WidthPanel (const juce::String& id, juce::AudioProcessorValueTreeState& parameters, RackStyles& styles,
                const char* widthParameterId, const char* monoBelowParameterId, const char* bypassParameterId,
                const char* listenParameterId, ui::Assets& assets);

    void resized() override;

    PhosphorImager& getImager() noexcept { return imager; }

private:
    static constexpr int kListenWidth = 132;

    ModuleKnob width, monoBelow;
    ModuleSwitch scListen;
    PhosphorImager imager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidthPanel)
};
