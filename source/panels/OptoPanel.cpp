/*
 * Builds the opto module's controls on top of DragPanel and ties them to parameters by ID. The
 * constructor creates and adds the children, and resized places them with the grid helpers, so a
 * control added in one needs bounds in the other. SC_HPF and SC_LISTEN have no OPTO prefix, yet
 * this module uses them.
 */
#include "panels/OptoPanel.h"

#include "panels/DragIds.h"
#include "panels/ModuleGrid.h"
#include "processor/ParameterIds.h"

OptoPanel::OptoPanel (juce::AudioProcessorValueTreeState& tree, RackStyles& rackStyles, ui::Assets& artwork)
    : DragPanel (dragid::opto, "OPTO COMP", tree, rackStyles, ParamID::OPTO_BYPASS, artwork, "opto"),
      stereoMode (tree, ParamID::OPTO_STEREO, rackStyles.selector, juce::Colour (kDarkPrint)),
      meter (artwork, "vu.face.gr")
{
    // Virtual calls from here on reach this class, so the knobs print dark.
    addKnob (gain, "Gain", ParamID::OPTO_GAIN, 0.0, " dB", 1);
    addKnob (peakReduction, "Peak Reduction", ParamID::OPTO_PEAK, 0.0, {}, 1);
    addKnob (scHpf, "SC HPF", ParamID::SC_HPF, 20.0, " Hz", 0);
    addAndMakeVisible (stereoMode);
    addScListen (scListen, ParamID::SC_LISTEN);
    addExtKey (extKey, ParamID::OPTO_SC_EXT);
    addAndMakeVisible (meter);
}

juce::Colour OptoPanel::legendColour() const
{
    return juce::Colour (kDarkPrint);
}

void OptoPanel::resized()
{
    DragPanel::resized();
    const auto w = getWidth(), h = getHeight();
    grid::place (gain, w, 0, grid::kKnobRows[0]);
    grid::place (peakReduction, w, 1, grid::kKnobRows[0]);
    grid::place (scHpf, w, 0, grid::kKnobRows[1]);
    // The block fills the cell to the right of the filter knob, so column 1 of this row has to
    // stay free of knobs.
    stereoMode.setBounds (grid::rightBlock (w, grid::kKnobRows[1]));
    scListen.button.setBounds (grid::scListen (h));
    extKey.button.setBounds (grid::extKey (h));
    meter.setBounds (grid::display (w));
}
