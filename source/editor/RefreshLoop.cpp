// What keeps the rack alive, all from the display's frame callback: a 30 Hz poll of slow
// state (order, dimming, preset display, needle targets, sidechain keys), and each frame
// the needles move, the scopes take what is new in the processor's rings, the phosphor
// fades, and only the displays that changed repaint.
#include "editor/DualCompEditor.h"

#include <array>
#include <cmath>

#include "displays/VuScale.h"
#include "dsp/RoutingOrder.h"
#include "processor/PluginProcessor.h"

namespace
{
constexpr float kMeterFloorDb = -20.0f;
constexpr float kMeterTopDb = 3.0f;
constexpr double kMaxElapsedSamples = 1.0e6;

const juce::String& connectedTooltip()
{
    static const juce::String text ("Drive this compressor from the plugin's sidechain input");
    return text;
}

const juce::String& unconnectedTooltip()
{
    static const juce::String text ("No sidechain connected: route a track to Halcyra's sidechain input in your DAW. "
                                    "Until then the compressor keys from its own input.");
    return text;
}
} // namespace

double DualCompEditor::needleTargetFor (float grDb) noexcept
{
    auto x = std::isfinite (grDb) ? grDb : 0.0f;
    x = juce::jlimit (kMeterFloorDb, kMeterTopDb, juce::jmin (x, 0.0f));
    return (double) ui::vuAngleDegrees (x);
}

void DualCompEditor::timerCallback()
{
    followRoutingState();
    dimBypassedModules();
    presetSelector.refresh();
    fetPanel.getMeter().setTargetAngle (needleTargetFor (processor.fetGrMeter.load()));
    showSidechain();
    optoPanel.getMeter().setTargetAngle (needleTargetFor (processor.optoGrMeter.load()));
    limiterMeter.setTargetAngle (needleTargetFor (processor.limiterGrMeter.load()));
    showDimming (false);
}

void DualCompEditor::showSidechain()
{
    const auto connected = processor.sidechainConnected.load();
    auto& wanted = connected ? styles.led : styles.warningLed;
    for (auto* key : { &fetPanel.getExtKey(), &optoPanel.getExtKey() })
    {
        if (&key->getLookAndFeel() == &wanted)
            continue;
        key->setLookAndFeel (&wanted);
        key->setTooltip (connected ? connectedTooltip() : unconnectedTooltip());
        key->repaint();
    }
}

void DualCompEditor::displayFrame (double t)
{
    // Before the rest test: the poll's new needle targets are what end a rest.
    if (slowStatePoll.due (t, frameClock.framePeriod))
        timerCallback();

    if (displaysAtRest())
    {
        // After a long rest the next frame starts the clock afresh, as the first one after
        // opening does, instead of catching up on the whole pause at once; a short one
        // (between two audio blocks) keeps the period it has learnt.
        if (t - frameClock.lastVBlankTime > ui::FrameClock::kLongestFrame)
            frameClock.hasLastVBlank = false;
        return;
    }
    vblank (t);
    ringBlocksSeen = ringBlocks();
}

std::array<int, 3> DualCompEditor::ringBlocks() const noexcept
{
    return { processor.satScope.blockCounter.load (std::memory_order_relaxed),
             processor.preWidthScope.blockCounter.load (std::memory_order_relaxed),
             processor.postWidthScope.blockCounter.load (std::memory_order_relaxed) };
}

bool DualCompEditor::displaysAtRest() noexcept
{
    // Below what a needle's repaint threshold could ever show.
    constexpr double kSettledDegrees = 1.0e-4, kSettledSpeed = 1.0e-3;
    for (const auto* meter : { &fetPanel.getMeter(), &optoPanel.getMeter(), &limiterMeter })
        if (std::abs (meter->getTargetAngle() - meter->getNeedleAngle()) > kSettledDegrees
            || std::abs (meter->getNeedleVelocity()) > kSettledSpeed)
            return false;

    if (scopeWasLit || imagerWasActive[0] || imagerWasActive[1])
        return false;

    return ringBlocks() == ringBlocksSeen;
}

void DualCompEditor::vblank (double t)
{
    const auto frame = frameClock.tick (t);

    for (auto* meter : { &fetPanel.getMeter(), &optoPanel.getMeter(), &limiterMeter })
        meter->advance (frame.valid ? juce::jmin (frame.dt, ui::NeedleMovement::kMaxElapsed) : 0.0, frame.meterFrame);

    const auto rate = processor.getSampleRate();
    const auto elapsed = frame.dt > 0.0 && rate > 0.0 ? (int) juce::jmin (rate * frame.dt, kMaxElapsedSamples) : -1;

    const auto feed = [elapsed] (auto& model, const auto& ring) {
        // Counter first: the index published with it is at least that new.
        const auto counter = (unsigned) ring.blockCounter.load (std::memory_order_acquire);
        model.pushSamples (ring.writeIndex.load (std::memory_order_acquire), counter, ring, elapsed);
    };
    feed (preWidthPanel.getImager().getModel(), processor.preWidthScope);
    feed (postWidthPanel.getImager().getModel(), processor.postWidthScope);
    feed (saturationPanel.getScope().getModel(), processor.satScope);

    const auto stepDt = frame.valid ? frame.dt : 0.0;
    const bool imagerActive[2] { preWidthPanel.getImager().getModel().step (stepDt),
                                 postWidthPanel.getImager().getModel().step (stepDt) };
    auto& scopeModel = saturationPanel.getScope().getModel();
    scopeModel.step (stepDt); // decays by 2^(-dt / 0.06)
    const auto scopeLit = scopeModel.getScreen().primary.isVisible();

    // A repaint asked on an earlier frame and not painted yet draws the fields as they are
    // now: widen it to what the beams lit since.
    preWidthPanel.getImager().followTrace();
    postWidthPanel.getImager().followTrace();
    saturationPanel.getScope().followTrace();

    if (! frame.scopeFrame)
        return;

    // One more frame after a display falls idle, so its last glow is wiped from the glass.
    PhosphorImager* imagers[2] { &preWidthPanel.getImager(), &postWidthPanel.getImager() };
    for (int i = 0; i < 2; ++i)
    {
        if (imagerActive[i] || imagerWasActive[i])
        {
            imagers[i]->repaintTrace();
            ++displayRepaints.imagers[i];
        }
        imagerWasActive[i] = imagerActive[i];
    }
    if (scopeLit || scopeWasLit)
    {
        saturationPanel.getScope().repaintTrace();
        ++displayRepaints.scope;
    }
    scopeWasLit = scopeLit;
}
