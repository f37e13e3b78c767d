/*
 * Implements the common part of a rack module: faceplate, slot number, title, bypass LED, and the
 * helpers that set up its knobs and switches. The add helpers style a control, make it a visible
 * child and then bind it to its parameter. A mouse drag on the panel hands a picture of it to the
 * enclosing drag container, with the panel's id as the description. Slot number and alpha are
 * plain state that paint reads, so their setters store the value and repaint.
 */
#include "panels/DragPanel.h"

#include "lookandfeel/Rack.h"
#include "panels/ControlSetup.h"
#include "panels/LiftedPicture.h"

namespace
{
const juce::Rectangle<int> kLedBounds { -34, 7, 28, 26 }; // x from the right edge
constexpr int kPrintTop = 12;
constexpr int kPrintHeight = 16;
constexpr int kSlotNumberX = 12;
constexpr int kSlotNumberWidth = 20;
constexpr int kTitleX = 32;
constexpr int kTopBand = 42;
constexpr float kSlotNumberOpacity = 0.6f;

// Limits the value before the cast, which would wrap outside 0 to 255. An alpha of 0.6 gives 153.
juce::uint8 alphaByte (float alpha)
{
    if (alpha <= 0.0f)
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return (juce::uint8) juce::roundToInt (255.0f * alpha);
}
} // namespace

DragPanel::DragPanel (const juce::String& dragId, const juce::String& panelTitle,
                      juce::AudioProcessorValueTreeState& tree, RackStyles& rackStyles,
                      const juce::String& bypassParameterId, ui::Assets& artwork, const juce::String& prefix)
    : parameters (tree),
      styles (rackStyles),
      assets (artwork),
      assetPrefix (prefix),
      faceplateAsset (artwork.indexOf (prefix + ".faceplate")),
      shadowAsset (artwork.indexOf (prefix + ".shadow.lifted")),
      id (dragId),
      title (panelTitle)
{
    bypassLed.setLookAndFeel (&styles.bypassLed);
    bypassLed.setTooltip ("Stage on / bypass");
    addAndMakeVisible (bypassLed);

    // An id without a parameter leaves the LED visible but unbound.
    if (parameters.getParameter (bypassParameterId) != nullptr)
        bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            parameters, bypassParameterId, bypassLed);
}

DragPanel::~DragPanel()
{
    // The attachment refers to the button, so it goes while the button still exists. The
    // look-and-feel belongs to the editor and is only let go here.
    bypassAttachment.reset();
    bypassLed.setLookAndFeel (nullptr);
}

juce::Colour DragPanel::legendColour() const
{
    return Rack::silkscreen;
}

void DragPanel::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    faceplate.draw (g, opaqueRegion);

    // A repaint that misses the text band, y 12 to 28, ends after the faceplate.
    if (! g.clipRegionIntersects ({ 0, kPrintTop, getWidth(), kPrintHeight }))
        return;

    const auto legend = legendColour();

    g.setFont (Rack::monoFont (11.0f));
    // This replaces the legend's own alpha, whereas the title below multiplies it by the panel
    // alpha. At panel alpha 0.25 the number gets 0.15, which is 38 of 255.
    g.setColour (legend.withAlpha (alphaByte (kSlotNumberOpacity * panelAlpha)));
    g.drawText (juce::String::formatted ("%02d", slotNumber), juce::Rectangle<int> { kSlotNumberX, kPrintTop, kSlotNumberWidth, kPrintHeight },
                juce::Justification::centredLeft, false);

    const auto titleAlpha = juce::jlimit (0, 255, juce::roundToInt ((float) legend.getAlpha() * panelAlpha));
    g.setFont (Rack::uiFont (12.5f, 1.2f, 0.16f));
    g.setColour (legend.withAlpha ((juce::uint8) titleAlpha));
    g.drawFittedText (title, juce::Rectangle<int> { kTitleX, kPrintTop, juce::jmax (getWidth() - 2 * kTitleX, 0), kPrintHeight },
                      juce::Justification::centredLeft, 1, Rack::kTightestSqueeze);
}

void DragPanel::resized()
{
    const auto bounds = getLocalBounds();
    opaqueRegion.clear();
    // Two crossing strips, each inset by the corner size on one axis and the edge size on the
    // other, so that their union leaves out the corners.
    opaqueRegion.add (bounds.reduced (kFaceplateCorner, kFaceplateEdge));
    opaqueRegion.add (bounds.reduced (kFaceplateEdge, kFaceplateCorner));
    // The stored x is negative and counts from the right: on a panel 300 wide the LED starts at
    // 266.
    bypassLed.setBounds (kLedBounds.withX (getWidth() + kLedBounds.getX()));
}

void DragPanel::mouseDown (const juce::MouseEvent&)
{
    // Rearms mouseDrag, which starts at most one drag per press.
    dragStarted = false;
}

void DragPanel::mouseDrag (const juce::MouseEvent& event)
{
    if (dragStarted || ! event.mouseWasDraggedSinceMouseDown())
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr)
        return;
    // The same panel may already be in the air, so a second drag with its id is not begun.
    if (container->isDragAndDropActive() && container->getCurrentDragDescription().toString() == id)
        return;

    // Taken from where the button went down, not from the current position, so the picture hangs
    // from the point that was grabbed.
    grabOffset = event.getMouseDownPosition().roundToInt();

    // Built once per drag, at the pixel density of the window it is dragged over.
    const auto picture = ui::makeLiftedPicture (*this, assets, shadowAsset, ui::liftPixelScale (*this), grabOffset);
    // startDragging returns nothing, so a higher drag count is the sign that it worked. If it did
    // not, dragStarted stays false and the next mouse move tries again.
    const auto dragsBefore = container->getNumCurrentDrags();
    container->startDragging (id, this, picture.image, false, &picture.offsetFromMouse, &event.source);
    dragStarted = container->getNumCurrentDrags() > dragsBefore;
}

void DragPanel::setSlotNumber (int slot)
{
    if (slot == slotNumber)
        return;
    slotNumber = slot;
    // The top band holds the number and the LED; the controls below it need no repaint.
    repaint (0, 0, getWidth(), juce::jmin (getHeight(), kTopBand));
}

void DragPanel::setPanelAlpha (float alpha)
{
    if (alpha == panelAlpha)
        return;
    panelAlpha = alpha;
    // Fades the children one by one while paint fades the printed text, so the faceplate itself is
    // still drawn at full opacity. A child added later keeps its own alpha until the next change.
    for (auto* child : getChildren())
        child->setAlpha (alpha);
    repaint();
}

void DragPanel::setupRotaryKnob (juce::Slider& slider, juce::Label& label, const juce::String& name,
                                 double doubleClickValue, const juce::String& suffix, int decimals)
{
    // The legend colour is read once here, while paint asks for it each time.
    ui::setupRackKnob (slider, styles.knob, legendColour(), doubleClickValue, suffix, decimals);
    addAndMakeVisible (slider);
    setupLabel (label, name);
}

void DragPanel::setupLabel (juce::Label& label, const juce::String& text)
{
    ui::setupCaption (label, text.toUpperCase(), legendColour(), Rack::uiFont (10.0f, 1.0f, 0.18f),
                      juce::Justification::centred);
    addAndMakeVisible (label);
}

void DragPanel::setupScListen (juce::ToggleButton& toggle)
{
    toggle.setButtonText ("SC Listen");
    toggle.setColour (juce::ToggleButton::textColourId, legendColour());
    toggle.setLookAndFeel (&styles.led);
    addAndMakeVisible (toggle);
}

void DragPanel::setupExtKey (juce::ToggleButton& toggle)
{
    toggle.setButtonText ("Ext Key");
    toggle.setTooltip ("Drive this compressor from the plugin's sidechain input (route a track to it in your DAW)");
    toggle.setColour (juce::ToggleButton::textColourId, legendColour());
    toggle.setLookAndFeel (&styles.led);
    addAndMakeVisible (toggle);
}

void DragPanel::addKnob (ModuleKnob& knob, const juce::String& caption, const char* parameterId,
                         double doubleClickValue, const juce::String& suffix, int decimals)
{
    setupRotaryKnob (knob.slider, knob.label, caption, doubleClickValue, suffix, decimals);
    // Must follow the set-up above, because attachRackSlider keeps the double-click value and
    // read-out format already on the slider. Without a parameter the attachment is null.
    knob.attachment = ui::attachRackSlider (parameters, parameterId, knob.slider);
    // Stores the address, so the knob must not move or die while findKnob can still return it. It
    // is listed even when its attachment is null.
    knobs.emplace_back (parameterId, &knob);
}

// Searches in the order the knobs were added and returns the first match, or null for an id that
// was not added. The panel does not own the result.
ModuleKnob* DragPanel::findKnob (const juce::String& parameterId) const
{
    for (const auto& [knobParameter, knob] : knobs)
        if (knobParameter == parameterId)
            return knob;
    return nullptr;
}

void DragPanel::addScListen (ModuleSwitch& toggle, const char* parameterId)
{
    setupScListen (toggle.button);
    // Without the parameter the switch still shows, but its clicks reach no parameter.
    if (parameters.getParameter (parameterId) != nullptr)
        toggle.attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            parameters, parameterId, toggle.button);
}

void DragPanel::addExtKey (ModuleSwitch& toggle, const char* parameterId)
{
    setupExtKey (toggle.button);
    if (parameters.getParameter (parameterId) != nullptr)
        toggle.attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            parameters, parameterId, toggle.button);
}
