/*
 * Builds the plug-in's rack window and keeps it in step with the processor's parameters. The
 * constructor binds the controls, fills the panel order from the routing parameter and only then
 * sets the size, which lays everything out. The raw parameter pointers read there are compared
 * later with the last shown values, so a change from the host reaches the panel order and the
 * dimming without a listener. Painting goes through a cached image of the rack, cut around the
 * faceplates, and the about page is drawn over the children while their mouse handling is switched
 * off.
 */
#include "editor/DualCompEditor.h"

#include <array>
#include <cmath>

#include "dsp/RoutingOrder.h"
#include "editor/EditorLayout.h"
#include "editor/InfoOverlay.h"
#include "editor/RackBackground.h"
#include "editor/Version.h"
#include "lookandfeel/Rack.h"
#include "panels/ControlSetup.h"
#include "panels/DragIds.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

namespace
{
constexpr float kBypassedModuleAlpha = 0.45f;
constexpr float kVolMatchDimAlpha = 0.4f;
constexpr float kLimiterOffAlpha = 0.35f;
constexpr float kZapOffAlpha = 0.4f;
constexpr int kFaderTextBoxWidth = 60;
constexpr int kFaderTextBoxHeight = 20;

// The font is built on the first call and then shared, so none is constructed while the binary is
// still loading.
const juce::Font& captionFont()
{
    static const auto font = Rack::uiFont (10.0f, 1.0f, 0.18f);
    return font;
}
} // namespace

// The order matters here: panels must be ordered and controls set up before setSize, because that
// call runs resized(). In the initialiser list, emptySlotAsset and the panels use the assets, so
// those must be declared ahead of them in the class.
DualCompEditor::DualCompEditor (DualCompProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      emptySlotAsset (assets.indexOf ("frame.slot.empty")),
      saturationPanel (p.parameters, styles, assets),
      fetPanel (p.parameters, styles, assets),
      optoPanel (p.parameters, styles, assets),
      preWidthPanel (dragid::preWidth, p.parameters, styles, ParamID::WIDTH, ParamID::PRE_WIDTH_HPF,
                     ParamID::PRE_WIDTH_BYPASS, ParamID::PRE_WIDTH_SC_LISTEN, assets),
      postWidthPanel (dragid::postWidth, p.parameters, styles, ParamID::FINAL_WIDTH, ParamID::POST_WIDTH_HPF,
                      ParamID::POST_WIDTH_BYPASS, ParamID::POST_WIDTH_SC_LISTEN, assets),
      presetSelector (p, assets),
      limiterMeter (assets, "vu.face.limiter")
{
    // These point straight at the parameters' atomic values, so they can be read on each frame
    // without a lookup. An unknown ID gives null, which is why their readers test for it.
    routingStateValue = p.parameters.getRawParameterValue (ParamID::ROUTING_STATE);
    volMatchValue = p.parameters.getRawParameterValue (ParamID::VOL_MATCH);
    limitOnValue = p.parameters.getRawParameterValue (ParamID::LIMIT_ON);
    zapOnValue = p.parameters.getRawParameterValue (ParamID::ZAP_ON);

    for (auto* panel : std::initializer_list<DragPanel*> { &saturationPanel, &fetPanel, &optoPanel, &preWidthPanel,
                                                            &postWidthPanel })
        addAndMakeVisible (panel);
    // Fills the panel list that resized() walks. Left until after setSize, the panels would have
    // no bounds.
    rebuildPanelOrderFromState();

    setUpHeader();
    setUpOutputModule();
    setUpZapStrip();
    // Forced, because the remembered flags may already equal the parameters, and then nothing
    // would be applied to the controls.
    showDimming (true);
    // Added after the panels and controls, so it is drawn above them; the tooltip follows and lies
    // above both.
    addChildComponent (dropHighlight);
    addChildComponent (tooltip);

    setSize (layout::kWidth, layout::kHeight);
    // Records which children belong to the editor. The destructor detaches any child not in this
    // list, so the editor's own children have to be added before this point.
    for (auto* child : getChildren())
        ownChildren.add (child);
    // With true, the tooltip also hears the mouse events of nested children, not just those on the
    // editor's bare surface.
    addMouseListener (&tooltip, true);
    presetSelector.refresh();
    // JUCE 7's vblank callback carries no timestamp: the frame time is read here. The
    // framework calls it at its own rate whether or not anything moves, and it runs the
    // slow-state poll too.
    vblankAttachment = juce::VBlankAttachment (this, [this] { displayFrame (juce::Time::getMillisecondCounterHiRes() / 1000.0); });
}

DualCompEditor::~DualCompEditor()
{
    removeMouseListener (&tooltip);
    // Ends the frame callback first: it captures this, and must not run while the members are
    // being torn down.
    vblankAttachment = {};
    // The processor outlives the editor, so a stage number left here would stay in force after the
    // window closed.
    processor.liftedStage = -1;

    // Anything a host or the framework parented onto the editor is not ours to destroy.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* child = getChildComponent (i); ! ownChildren.contains (child))
            removeChildComponent (child);

    // The components must let go of their look-and-feels while both still exist; JUCE does not
    // allow one to be destroyed while a component still refers to it.
    releaseLookAndFeels();
}

// Each control given a look-and-feel by the set-up methods has to appear in this list. Add a new
// one here as well when it gets its own.
void DualCompEditor::releaseLookAndFeels()
{
    for (auto* c : std::initializer_list<juce::Component*> { &oversamplingSwitch, &aboutKey, &mixKnob, &outputKnob,
                                                              &ceilingKnob, &volMatchButton, &limiterButton, &zapSwitch,
                                                              &glueSlider, &smearSlider, &pushSlider })
        c->setLookAndFeel (nullptr);
}

//==============================================================================
std::unique_ptr<DualCompEditor::SliderAttachment> DualCompEditor::attachSlider (const char* id, juce::Slider& slider)
{
    return ui::attachRackSlider (processor.parameters, id, slider);
}

// An ID without a parameter gives an empty pointer, so the button still shows but drives nothing.
std::unique_ptr<DualCompEditor::ButtonAttachment> DualCompEditor::attachButton (const char* id, juce::Button& button)
{
    if (processor.parameters.getParameter (id) == nullptr)
        return {};
    return std::make_unique<ButtonAttachment> (processor.parameters, id, button);
}

void DualCompEditor::setUpHeader()
{
    oversamplingSwitch.setLookAndFeel (&oversamplingLookAndFeel);
    oversamplingSwitch.setTooltip ("Oversampling 2x / 4x. Same in playback and export; latency never changes");
    addAndMakeVisible (oversamplingSwitch);
    oversamplingAttachment = attachButton (ParamID::OS_RENDER, oversamplingSwitch);

    addAndMakeVisible (presetSelector);

    aboutKey.setLookAndFeel (&headerKeyLookAndFeel);
    aboutKey.setTooltip ("About Halcyra and the ZAP! modes");
    aboutKey.onClick = [this] { setOverlayMode (OverlayMode::About); };
    addAndMakeVisible (aboutKey);
}

// Shared by the three output knobs. The double-click value is in the knob's own units: 100 puts
// the mix fully up, 0 puts output and ceiling at 0 dB.
void DualCompEditor::setUpOutputKnob (juce::Slider& knob, juce::Label& label, const juce::String& text,
                                      double doubleClickValue, const juce::String& suffix, int decimals)
{
    ui::setupRackKnob (knob, knobLookAndFeel, Rack::silkscreen, doubleClickValue, suffix, decimals);
    addAndMakeVisible (knob);
    ui::setupCaption (label, text, Rack::silkscreen, captionFont(), juce::Justification::centred);
    addAndMakeVisible (label);
}

void DualCompEditor::setUpOutputModule()
{
    setUpOutputKnob (mixKnob, mixLabel, "MIX", 100.0, " %", 0);
    setUpOutputKnob (outputKnob, outputLabel, "OUTPUT", 0.0, " dB", 1);
    setUpOutputKnob (ceilingKnob, ceilingLabel, "CEILING", 0.0, " dB", 1);
    mixAttachment = attachSlider (ParamID::MIX, mixKnob);
    outputAttachment = attachSlider (ParamID::OUTPUT, outputKnob);
    ceilingAttachment = attachSlider (ParamID::LIMIT_CEIL, ceilingKnob);

    addAndMakeVisible (limiterMeter);

    for (auto* button : { &volMatchButton, &limiterButton })
    {
        button->setLookAndFeel (&litButtonLookAndFeel);
        // The button has to flip its own state on a click, since the attachment passes that state
        // on to the parameter.
        button->setClickingTogglesState (true);
        addAndMakeVisible (button);
    }
    volMatchAttachment = attachButton (ParamID::VOL_MATCH, volMatchButton);
    limiterAttachment = attachButton (ParamID::LIMIT_ON, limiterButton);
}

void DualCompEditor::setUpZapFader (juce::Slider& fader, juce::Label& label, const juce::String& text)
{
    fader.setSliderStyle (juce::Slider::LinearHorizontal);
    fader.setLookAndFeel (&zapSliderLookAndFeel);
    fader.setTextBoxStyle (juce::Slider::TextBoxRight, false, kFaderTextBoxWidth, kFaderTextBoxHeight);
    fader.setDoubleClickReturnValue (true, 0.0);
    fader.setTextValueSuffix (" %");
    fader.setNumDecimalPlacesToDisplay (0);
    addAndMakeVisible (fader);
    ui::setupCaption (label, text, Rack::silkscreen, Rack::uiFont (11.5f, 1.0f, 0.18f), juce::Justification::centredLeft);
    addAndMakeVisible (label);
}

void DualCompEditor::setUpZapStrip()
{
    zapSwitch.setLookAndFeel (&zapSwitchLookAndFeel);
    zapSwitch.setTooltip ("ZAP! character stage on / off");
    addAndMakeVisible (zapSwitch);
    zapAttachment = attachButton (ParamID::ZAP_ON, zapSwitch);

    setUpZapFader (glueSlider, glueLabel, "GLUE");
    setUpZapFader (smearSlider, smearLabel, "SMEAR");
    setUpZapFader (pushSlider, pushLabel, "PUSH");
    glueAttachment = attachSlider (ParamID::ZAP_GLUE, glueSlider);
    smearAttachment = attachSlider (ParamID::ZAP_SMEAR, smearSlider);
    pushAttachment = attachSlider (ParamID::ZAP_PUSH, pushSlider);
}

//==============================================================================
void DualCompEditor::resized()
{
    logoArea = layout::logo;
    lcdArea = layout::lcd;
    aboutKey.setBounds (layout::aboutKey);
    oversamplingSwitch.setBounds (layout::oversampling);

    // The selector is centred between the LCD and the oversampling switch, so the switch must
    // already have its bounds. For example, 500 pixels of room with a maximum of 400 gives a width
    // of 400, starting 50 pixels in.
    const auto left = lcdArea.getRight() + layout::kPresetGap;
    const auto room = oversamplingSwitch.getX() - left - layout::kPresetGap;
    const auto width = juce::jmin (room, layout::kPresetMaxWidth);
    presetSelector.setBounds (left + (room - width) / 2, lcdArea.getY(), width, lcdArea.getHeight());

    layOutPanels();

    mixKnob.setBounds (layout::mixKnob);
    mixLabel.setBounds (layout::mixLabel);
    outputKnob.setBounds (layout::outputKnob);
    outputLabel.setBounds (layout::outputLabel);
    ceilingKnob.setBounds (layout::ceilingKnob);
    ceilingLabel.setBounds (layout::ceilingLabel);
    limiterMeter.setBounds (layout::limiterMeter);
    volMatchButton.setBounds (layout::volMatchButton);
    limiterButton.setBounds (layout::limiterButton);

    zapSwitch.setBounds (layout::zapSwitch);
    // Moves the strip's rectangle into the switch's own coordinates, so it has to follow the
    // switch's setBounds.
    zapSwitchLookAndFeel.setBadgeOrigin (layout::zapStrip - zapSwitch.getPosition());
    glueLabel.setBounds (layout::glueLabel);
    glueSlider.setBounds (layout::glueSlider);
    smearLabel.setBounds (layout::smearLabel);
    smearSlider.setBounds (layout::smearSlider);
    pushLabel.setBounds (layout::pushLabel);
    pushSlider.setBounds (layout::pushSlider);

    // An empty image is not valid, so the next paint renders the rack again at the new size.
    backgroundCache = {};
}

void DualCompEditor::layOutPanels()
{
    // A running animation would go on moving a panel after its bounds were set. False leaves the
    // panels where they are rather than jumping them to their targets first.
    animator.cancelAllAnimations (false);
    for (size_t i = 0; i < panels.size(); ++i)
    {
        panels[i]->setBounds (layout::slot ((int) i));
        // Slots count from 0 in the code and from 1 on the panel.
        panels[i]->setSlotNumber ((int) i + 1);
    }
}

void DualCompEditor::rebuildPanelOrderFromState()
{
    const auto raw = routingStateValue != nullptr ? routingStateValue->load() : (float) dsp::kDefaultRoutingIndex;
    const auto state = dsp::routingIndexFromRaw (raw);
    // Indexed by the stage number that decodeRouting yields, so this order must match that
    // numbering. A decoded order beginning 2, 0 puts the opto panel in the first slot and the
    // saturation panel in the second.
    DragPanel* byStage[kNumStages] { &saturationPanel, &fetPanel, &optoPanel, &preWidthPanel, &postWidthPanel };

    panels.clear();
    for (auto stage : dsp::decodeRouting (state))
        panels.push_back (byStage[stage]);
    // Remembered so that followRoutingState() stays quiet until the parameter leaves this order.
    lastRoutingState = state;
}

//==============================================================================
void DualCompEditor::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
    {
        g.fillAll (juce::Colour (ui::kRackBlack));
        return;
    }

    // Compared after clamping, so a display outside the range does not re-render every frame.
    const auto scale = ui::backgroundScaleFor (g.getInternalContext().getPhysicalPixelScaleFactor());
    // Rendering the rack is kept for an empty cache or a real change of scale, such as 1.0 to 1.5;
    // the tolerance ignores rounding noise.
    if (! backgroundCache.isValid() || std::abs (scale - backgroundScale) > 0.001f)
    {
        backgroundScale = scale;
        backgroundCache = ui::renderRackBackground (assets, w, h, scale);
        ++backgroundRenders;
    }

    paintBackground (g);

    // Goes on after the background, which would otherwise cover it. The range test also covers the
    // case of no dragged slot.
    if (draggedSlot >= 0 && draggedSlot < layout::kNumSlots)
        assets.draw (g, emptySlotAsset, layout::slot (draggedSlot).getPosition().toFloat());

    if (g.clipRegionIntersects (lcdArea))
    {
        static const juce::String version ("V" + juce::String (halcyra::kVersion));
        versionLcd.draw (g, lcdArea.toFloat(), version, Rack::monoFont (12.5f).withExtraKerningFactor (0.08f),
                         juce::Justification::centredLeft, true);
    }
}

// Each panel reports its opaque rectangles in its own coordinates; adding its position turns them
// into the editor's. Hidden panels are left out, so the background is still drawn where they would
// be.
juce::RectangleList<int> DualCompEditor::faceplatesOpaqueArea() const
{
    juce::RectangleList<int> area;
    for (auto* panel : panels)
        if (panel->isVisible())
            for (const auto& r : panel->opaqueArea())
                area.addWithoutMerging (r + panel->getPosition());
    return area;
}

void DualCompEditor::paintBackground (juce::Graphics& g)
{
    // The frame under a module's faceplate is never seen, only at its corners and edges.
    const auto w = getWidth(), h = getHeight();
    juce::Graphics::ScopedSaveState state (g);
    // Image drawing uses the current opacity, so it is set to full here; the saved state restores
    // the caller's value, and the clip, on return.
    g.setOpacity (1.0f);

    if (ui::mapsOneToOne (backgroundCache, w, h, g.getInternalContext().getPhysicalPixelScaleFactor()))
    {
        // Drawn through windows onto the cache around the faceplates, cut again only when
        // a module moves: excluding them from the clip costs the renderer every line.
        std::array<juce::Rectangle<int>, layout::kNumSlots> around {};
        // A hidden panel leaves an empty rectangle in its place, so hiding or showing one changes
        // the comparison below just as moving one does.
        for (size_t i = 0; i < panels.size() && i < around.size(); ++i)
            if (panels[i]->isVisible())
                around[i] = panels[i]->getBounds();

        // Image comparison looks at the shared pixel data, so a newly rendered cache forces a new
        // cut even when no panel has moved.
        if (backgroundCutFrom != backgroundCache || around != backgroundCutAround)
        {
            backgroundCutFrom = backgroundCache;
            backgroundCutAround = around;
            juce::RectangleList<int> seen (getLocalBounds());
            seen.subtract (faceplatesOpaqueArea());
            backgroundPieces.cut (backgroundCache, {}, backgroundCache.getWidth() / w, seen);
        }
        backgroundPieces.draw (g);
        return;
    }

    // Cache and screen pixels do not line up here, so the image is stretched as a whole, with the
    // faceplates taken out of the clip.
    for (const auto& r : faceplatesOpaqueArea())
        g.excludeClipRegion (r);
    g.drawImageTransformed (backgroundCache,
                            juce::AffineTransform::scale ((float) w / (float) backgroundCache.getWidth(),
                                                          (float) h / (float) backgroundCache.getHeight()));
}

// The page is painted, not a component, so it cannot catch clicks itself; setOverlayMode() and
// mouseDown() do that for it.
void DualCompEditor::paintOverChildren (juce::Graphics& g)
{
    if (overlayMode == OverlayMode::About)
        ui::paintInfoOverlay (g, getWidth(), getHeight());
}

//==============================================================================
void DualCompEditor::setOverlayMode (OverlayMode mode)
{
    // While the page is up every click lands on the editor and closes it, also one over a
    // control: the children stop taking the mouse until it closes.
    if (mode != overlayMode && mode == OverlayMode::About)
    {
        // Each child's two flags are saved rather than assumed: the drop highlight, for one,
        // ignores clicks at all times and must still do so once the page closes.
        childMouseFlags.clear();
        for (auto* child : getChildren())
        {
            bool clicks = false, childClicks = false;
            child->getInterceptsMouseClicks (clicks, childClicks);
            childMouseFlags.push_back ({ child, clicks, childClicks });
            child->setInterceptsMouseClicks (false, false);
        }
    }
    else if (mode != overlayMode)
    {
        for (const auto& saved : childMouseFlags)
            if (saved.child != nullptr)
                saved.child->setInterceptsMouseClicks (saved.clicks, saved.childClicks);
        childMouseFlags.clear();
    }

    overlayMode = mode;
    repaint();
}

void DualCompEditor::mouseDown (const juce::MouseEvent& event)
{
    if (overlayMode == OverlayMode::About)
    {
        // Returns straight after closing, or a click on the logo or LCD would open the page again
        // at once.
        setOverlayMode (OverlayMode::None);
        return;
    }
    const auto position = event.getEventRelativeTo (this).getPosition();
    if (logoArea.contains (position) || lcdArea.contains (position))
        setOverlayMode (OverlayMode::About);
}

//==============================================================================
void DualCompEditor::followRoutingState()
{
    // Compares the decoded index rather than the raw float, so only a different order triggers a
    // rebuild.
    if (routingStateValue == nullptr || dsp::routingIndexFromRaw (routingStateValue->load()) == lastRoutingState)
        return;

    // Runs while the panel list still holds the old order; the rebuild then replaces it and the
    // layout places the panels in their new slots.
    returnToIdle();
    rebuildPanelOrderFromState();
    layOutPanels();
    repaint();
}

// The bypass LED's toggle state is the source here, so dimming follows what the panel shows.
void DualCompEditor::dimBypassedModules()
{
    for (auto* panel : panels)
        panel->setPanelAlpha (panel->getBypassLed().getToggleState() ? kBypassedModuleAlpha : 1.0f);
}

// Switch parameters are floats, read as on above 0.5; a null pointer reads as off.
bool DualCompEditor::isOn (const std::atomic<float>* raw) const noexcept
{
    return raw != nullptr && raw->load() > 0.5f;
}

// Touches the controls only when a switch differs from what is shown, which makes it cheap to call
// repeatedly; force applies all three rules regardless.
void DualCompEditor::showDimming (bool force)
{
    // Without the parameter the rule keeps what it shows.
    if (const auto on = volMatchValue != nullptr ? isOn (volMatchValue) : volMatchShown; force || on != volMatchShown)
    {
        // Volume match on takes the output knob out of use, the reverse of the limiter below,
        // whose ceiling knob works only while it is on.
        volMatchShown = on;
        outputKnob.setEnabled (! on);
        outputKnob.setAlpha (on ? kVolMatchDimAlpha : 1.0f);
    }

    if (const auto on = limitOnValue != nullptr ? isOn (limitOnValue) : limitOnShown; force || on != limitOnShown)
    {
        limitOnShown = on;
        ceilingKnob.setEnabled (on);
        ceilingKnob.setAlpha (on ? 1.0f : kLimiterOffAlpha);
        limiterMeter.setAlpha (on ? 1.0f : kLimiterOffAlpha);
    }

    if (const auto on = zapOnValue != nullptr ? isOn (zapOnValue) : zapOnShown; force || on != zapOnShown)
    {
        // The faders are dimmed but stay enabled, so the amounts can be set while the stage is
        // off.
        zapOnShown = on;
        for (auto* c : std::initializer_list<juce::Component*> { &glueSlider, &smearSlider, &pushSlider, &glueLabel,
                                                                  &smearLabel, &pushLabel })
            c->setAlpha (on ? 1.0f : kZapOffAlpha);
    }
}
