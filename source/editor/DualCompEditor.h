#pragma once

#include <array>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"
#include "displays/RenderedVUMeter.h"
#include "editor/DropHighlight.h"
#include "editor/EditorLayout.h"
#include "editor/FrameClock.h"
#include "editor/HoverTooltip.h"
#include "editor/PresetSelector.h"
#include "editor/SlowStatePoll.h"
#include "lookandfeel/HeaderKeyLookAndFeel.h"
#include "lookandfeel/LcdCache.h"
#include "lookandfeel/LedToggleLookAndFeel.h"
#include "lookandfeel/LitButtonLookAndFeel.h"
#include "lookandfeel/ModernKnobLookAndFeel.h"
#include "lookandfeel/OversamplingSwitchLookAndFeel.h"
#include "lookandfeel/RackStyles.h"
#include "lookandfeel/RatioButtonLookAndFeel.h"
#include "lookandfeel/ZapSliderLookAndFeel.h"
#include "lookandfeel/ZapSwitchLookAndFeel.h"
#include "panels/FETPanel.h"
#include "panels/ImagePieces.h"
#include "panels/OptoPanel.h"
#include "panels/SaturationPanel.h"
#include "panels/WidthPanel.h"

class DualCompProcessor;

// Halcyra's window: the fixed 1280 x 760 rack. It owns every look-and-feel (declared
// before the controls that use them, so they outlive them), the five modules in the order
// ROUTING_STATE gives, the header, the output module and the ZAP! strip, and draws the
// static background from a cache rendered once per size and display scale.
class DualCompEditor : public juce::AudioProcessorEditor,
                       public juce::DragAndDropContainer,
                       public juce::DragAndDropTarget
{
public:
    // About is the information page drawn over the whole window; None is normal operation.
    enum class OverlayMode
    {
        None,
        About
    };

    // Keeps a reference to the processor, which must outlive the editor: even the destructor
    // writes to it.
    explicit DualCompEditor (DualCompProcessor& processor);
    ~DualCompEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    // The 30 Hz poll of slow state; the display's frame callback runs it on the frame
    // nearest each 1/30 s.
    void timerCallback();

    // One display frame of the refresh loop, at time t in seconds.
    void vblank (double t);

    // True while no display can change: every needle has settled on its target, the
    // phosphor screens are dark and no ring has taken a block since the last frame. The
    // display's frame callback then skips the frame, and takes the work up again as soon
    // as a reading moves (the poll sets new needle targets, the audio fills the rings).
    bool displaysAtRest() noexcept;

    // The controls' tooltips; it follows the pointer over the editor and all its children.
    HoverTooltip& getTooltip() noexcept { return tooltip; }

    // The display's frame callback at time t: the slow-state poll when it is due, then one
    // frame of the refresh loop, skipped while the displays are at rest.
    void displayFrame (double t);

    // The needle angle for a gain reduction in dB: not finite reads as 0, boosts as 0,
    // the scale ends at -20 and +3.
    static double needleTargetFor (float grDb) noexcept;
    const ui::FrameClock& getFrameClock() const noexcept { return frameClock; }

    // How often the refresh loop asked each phosphor display to repaint.
    struct DisplayRepaints
    {
        int scope = 0;
        int imagers[2] { 0, 0 }; // pre-width, post-width
    };
    const DisplayRepaints& getDisplayRepaints() const noexcept { return displayRepaints; }

    // This and the next three calls come to the editor as drop target. The framework makes those
    // three only for a source that is accepted here.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    // The start and end calls come to the editor as drag container. The end call also follows a
    // drag that was given up without a drop.
    void dragOperationStarted (const SourceDetails& details) override;
    void dragOperationEnded (const SourceDetails& details) override;

    // The rank (0..119) of the order the modules show now.
    int calculateRoutingStateFromVisualOrder() const;

    // Reads ROUTING_STATE (rounded, clamped to 0..119) and refills the slot order from it;
    // callers lay the modules out.
    void rebuildPanelOrderFromState();

    // Opening takes the mouse away from all children and closing gives it back. Setting the mode
    // already shown only repaints.
    void setOverlayMode (OverlayMode mode);
    OverlayMode getOverlayMode() const noexcept { return overlayMode; }

    // Modules in slot order, the leftmost first. A rebuild clears and refills this same list, so
    // iterators into it do not survive one.
    const std::vector<DragPanel*>& getPanels() const noexcept { return panels; }
    int getLastRoutingState() const noexcept { return lastRoutingState; }
    int getDraggedSlot() const noexcept { return draggedSlot; }
    int getHoverSlot() const noexcept { return hoverSlot; }
    bool isAnimating() const noexcept { return animator.isAnimating(); }
    const DropHighlight& getDropHighlight() const noexcept { return dropHighlight; }
    // Is 0 until the first paint has rendered the background.
    float getBackgroundScale() const noexcept { return backgroundScale; }
    // Goes up by one for each render of the cache, so it stays put while paints reuse the image.
    int getBackgroundRenderCount() const noexcept { return backgroundRenders; }

    // The controls, for the refresh loop and for tests.
    SaturationPanel& getSaturationPanel() noexcept { return saturationPanel; }
    FETPanel& getFetPanel() noexcept { return fetPanel; }
    OptoPanel& getOptoPanel() noexcept { return optoPanel; }
    WidthPanel& getPreWidthPanel() noexcept { return preWidthPanel; }
    WidthPanel& getPostWidthPanel() noexcept { return postWidthPanel; }
    PresetSelector& getPresetSelector() noexcept { return presetSelector; }
    juce::ToggleButton& getOversamplingSwitch() noexcept { return oversamplingSwitch; }
    juce::TextButton& getAboutKey() noexcept { return aboutKey; }
    juce::Slider& getMixKnob() noexcept { return mixKnob; }
    juce::Slider& getOutputKnob() noexcept { return outputKnob; }
    juce::Slider& getCeilingKnob() noexcept { return ceilingKnob; }
    RenderedVUMeter& getLimiterMeter() noexcept { return limiterMeter; }
    juce::TextButton& getVolMatchButton() noexcept { return volMatchButton; }
    juce::TextButton& getLimiterButton() noexcept { return limiterButton; }
    juce::ToggleButton& getZapSwitch() noexcept { return zapSwitch; }
    juce::Slider& getGlueSlider() noexcept { return glueSlider; }
    juce::Slider& getSmearSlider() noexcept { return smearSlider; }
    juce::Slider& getPushSlider() noexcept { return pushSlider; }
    juce::Label& getGlueLabel() noexcept { return glueLabel; }

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void setUpHeader();
    void setUpOutputModule();
    void setUpZapStrip();
    void setUpOutputKnob (juce::Slider& knob, juce::Label& label, const juce::String& text, double doubleClickValue,
                          const juce::String& suffix, int decimals);
    void setUpZapFader (juce::Slider& fader, juce::Label& label, const juce::String& text);
    // The caller owns the returned attachment and keeps it in a member declared after the control,
    // so that the attachment is destroyed while its control still exists.
    std::unique_ptr<SliderAttachment> attachSlider (const char* parameterId, juce::Slider& slider);
    // Returns an empty pointer if no such parameter exists.
    std::unique_ptr<ButtonAttachment> attachButton (const char* parameterId, juce::Button& button);

    void paintBackground (juce::Graphics& g);
    juce::RectangleList<int> faceplatesOpaqueArea() const; // in the editor's coordinates
    std::array<int, 3> ringBlocks() const noexcept; // the three rings' block counters
    void layOutPanels();
    int stageOf (const juce::Component* module) const noexcept;
    void showHighlight (int slot);
    void returnToIdle();
    void hideFadingPicture();
    void followRoutingState();
    void dimBypassedModules();
    void showSidechain();
    void showDimming (bool force);
    bool isOn (const std::atomic<float>* raw) const noexcept;
    void releaseLookAndFeels();

    DualCompProcessor& processor;

    // Comes first because the look-and-feels, the modules, the preset selector and the limiter
    // meter all receive it in their constructors.
    ui::Assets assets;
    // Looked up by name once, so that paint can draw the empty slot by index.
    int emptySlotAsset;
    ModernKnobLookAndFeel knobLookAndFeel { assets };
    LedToggleLookAndFeel ledAmberLookAndFeel { assets, false, "amber" };
    LedToggleLookAndFeel bypassLedLookAndFeel { assets, true, "amber" };
    RatioButtonLookAndFeel ratioLookAndFeel { assets };
    LitButtonLookAndFeel litButtonLookAndFeel { assets };
    HeaderKeyLookAndFeel headerKeyLookAndFeel { assets };
    ZapSliderLookAndFeel zapSliderLookAndFeel { assets };
    ZapSwitchLookAndFeel zapSwitchLookAndFeel { assets };
    OversamplingSwitchLookAndFeel oversamplingLookAndFeel { assets };
    LedToggleLookAndFeel ledRedLookAndFeel { assets, false, "red" };
    // Bundles the five look-and-feels the modules share. It has to stand after those five and
    // before the modules that are constructed with it.
    RackStyles styles { knobLookAndFeel, ledAmberLookAndFeel, bypassLedLookAndFeel, ledRedLookAndFeel, ratioLookAndFeel };

    SaturationPanel saturationPanel;
    FETPanel fetPanel;
    OptoPanel optoPanel;
    WidthPanel preWidthPanel;
    WidthPanel postWidthPanel;
    // Points at the five module members above and owns none of them. The index is the slot.
    std::vector<DragPanel*> panels;
    // The children present at the end of construction; the destructor detaches the others without
    // deleting them.
    juce::Array<juce::Component*> ownChildren;
    juce::ComponentAnimator animator;
    // Slot index of the lifted module, or -1 when there is none.
    int draggedSlot = -1;
    int hoverSlot = -1;
    DropHighlight dropHighlight;
    juce::Array<juce::Component*> childrenAtLift; // the framework's own, present when the drag began
    juce::Rectangle<int> logoArea, lcdArea;

    juce::ToggleButton oversamplingSwitch;
    PresetSelector presetSelector;
    juce::TextButton aboutKey;
    std::unique_ptr<ButtonAttachment> oversamplingAttachment;

    juce::Slider mixKnob, outputKnob, ceilingKnob;
    juce::Label mixLabel, outputLabel, ceilingLabel;
    std::unique_ptr<SliderAttachment> mixAttachment, outputAttachment, ceilingAttachment;
    RenderedVUMeter limiterMeter;
    juce::TextButton volMatchButton { "Vol Match" }, limiterButton { "Limiter" };
    std::unique_ptr<ButtonAttachment> volMatchAttachment, limiterAttachment;
    // What the controls show now, not what the parameters say. If a parameter is missing its flag
    // keeps this start value, so the limiter then looks on and volume matching off.
    bool limitOnShown = true, volMatchShown = false;

    juce::ToggleButton zapSwitch;
    std::unique_ptr<ButtonAttachment> zapAttachment;
    juce::Slider glueSlider, smearSlider, pushSlider;
    juce::Label glueLabel, smearLabel, pushLabel;
    std::unique_ptr<SliderAttachment> glueAttachment, smearAttachment, pushAttachment;
    bool zapOnShown = true;

    juce::Image backgroundCache;
    float backgroundScale = 0.0f;
    juce::Image backgroundCutFrom; // the cache the pieces below were cut from
    std::array<juce::Rectangle<int>, layout::kNumSlots> backgroundCutAround {}; // the modules they were cut around
    ui::ImagePieces backgroundPieces;
    Rack::LcdCache versionLcd;
    int backgroundRenders = 0;
    OverlayMode overlayMode = OverlayMode::None;
    struct MouseFlags
    {
        // Turns null by itself if the child is deleted while the page is open.
        juce::Component::SafePointer<juce::Component> child;
        bool clicks, childClicks;
    };
    std::vector<MouseFlags> childMouseFlags; // what the children took before the page opened
    // Starts outside the valid range of 0 to 119, so it matches no real order until the
    // constructor fills the list.
    int lastRoutingState = -1;
    // These four point at the live parameter values. They are read-only here, loaded atomically,
    // and null if the parameter does not exist.
    const std::atomic<float>* routingStateValue = nullptr;
    const std::atomic<float>* volMatchValue = nullptr;
    const std::atomic<float>* limitOnValue = nullptr;
    const std::atomic<float>* zapOnValue = nullptr;

    ui::FrameClock frameClock;
    ui::SlowStatePoll slowStatePoll;
    bool imagerWasActive[2] { false, false };
    bool scopeWasLit = false;
    DisplayRepaints displayRepaints;
    std::array<int, 3> ringBlocksSeen {}; // the rings' block counters at the last frame run
    // Its callback uses the editor, so the destructor clears it explicitly before the other
    // members go.
    juce::VBlankAttachment vblankAttachment;

    HoverTooltip tooltip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualCompEditor)
};
