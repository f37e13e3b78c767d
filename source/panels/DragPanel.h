#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"
#include "lookandfeel/LedToggleButton.h"
#include "lookandfeel/RackStyles.h"
#include "panels/FaceplateArt.h"
#include "panels/ModuleControls.h"

// The frame every rack module shares: faceplate, printed slot number and title, the stage
// on/bypass LED, and the mouse handling that picks the module up for reordering.
class DragPanel : public juce::Component
{
public:
    DragPanel (const juce::String& id, const juce::String& title, juce::AudioProcessorValueTreeState& parameters,
               RackStyles& styles, const juce::String& bypassParameterId, ui::Assets& assets,
               const juce::String& assetPrefix);
    ~DragPanel() override;

    // The faceplates are opaque but for their rounded corners, which lie within this many
    // points of the corner, and the outermost point along each edge, which resampling
    // softens. The rack draws nothing under what lies inside. Kept with the size, so a
    // paint asks for it without allocating.
    static constexpr int kFaceplateCorner = 4;
    static constexpr int kFaceplateEdge = 1;
    const juce::RectangleList<int>& opaqueArea() const noexcept { return opaqueRegion; }

    // Colour of the module's printed legends.
    virtual juce::Colour legendColour() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

    // 1-based slot the module occupies; a change repaints only the printed band.
    void setSlotNumber (int slot);
    int getSlotNumber() const noexcept { return slotNumber; }

    // Dims the module's controls and legends; the refresh loop calls it with the bypass state.
    void setPanelAlpha (float alpha);
    float getPanelAlpha() const noexcept { return panelAlpha; }

    const juce::String& getDragId() const noexcept { return id; }
    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getAssetPrefix() const noexcept { return assetPrefix; }
    bool isDragStarted() const noexcept { return dragStarted; }
    juce::Point<int> getGrabOffset() const noexcept { return grabOffset; }
    LedToggleButton& getBypassLed() noexcept { return bypassLed; }

    // The module's knob bound to a parameter, or null.
    ModuleKnob* findKnob (const juce::String& parameterId) const;

    // Uniform set-up of the module's own controls: each becomes a visible child printed in
    // legendColour(). The module resets their look-and-feel in its destructor.
    void setupRotaryKnob (juce::Slider& slider, juce::Label& label, const juce::String& name,
                          double doubleClickValue, const juce::String& suffix, int decimals);
    void setupLabel (juce::Label& label, const juce::String& text);
    void setupScListen (juce::ToggleButton& toggle);
    void setupExtKey (juce::ToggleButton& toggle);

protected:
    // The set-up routines above, followed by the attachment to the control's parameter;
    // a parameter that does not exist leaves the control unbound.
    void addKnob (ModuleKnob& knob, const juce::String& caption, const char* parameterId, double doubleClickValue,
                  const juce::String& suffix, int decimals);
    void addScListen (ModuleSwitch& toggle, const char* parameterId);
    void addExtKey (ModuleSwitch& toggle, const char* parameterId);

    juce::AudioProcessorValueTreeState& parameters;
    RackStyles& styles;
    ui::Assets& assets;
    const juce::String assetPrefix;
    const int faceplateAsset;
    const int shadowAsset;
    ui::FaceplateArt faceplate { assets, faceplateAsset };
    LedToggleButton bypassLed;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    std::vector<std::pair<juce::String, ModuleKnob*>> knobs; // parameter ID, knob
    const juce::String id;
    const juce::String title;
    juce::RectangleList<int> opaqueRegion;
    int slotNumber = 1;
    float panelAlpha = 1.0f;
    bool dragStarted = false;
    juce::Point<int> grabOffset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragPanel)
};
