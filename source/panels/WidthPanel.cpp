/*
 * Builds a width module whose drag ID and parameter IDs all come from the caller, so one class
 * serves several places in the chain. The constructor passes those IDs on to the controls, and
 * resized places them on the shared grid.
 */
#include "panels/WidthPanel.h"

#include "panels/ModuleGrid.h"

WidthPanel::WidthPanel (const juce::String& dragId, juce::AudioProcessorValueTreeState& tree, RackStyles& rackStyles,
                        const char* widthParameterId, const char* monoBelowParameterId, const char* bypassParameterId,
                        const char* listenParameterId, ui::Assets& artwork)
    : DragPanel (dragId, "WIDTH", tree, rackStyles, bypassParameterId, artwork, "width"),
      imager (artwork)
{
    addKnob (width, "Width", widthParameterId, 0.0, " %", 0);
    addKnob (monoBelow, "Mono Below", monoBelowParameterId, 20.0, " Hz", 0);
    // The filter range starts at 20 Hz, which is the fully-left position the tooltip describes.
    monoBelow.slider.setTooltip ("Sides below this frequency are made mono (fully left = off)");
    addScListen (scListen, listenParameterId);
    addAndMakeVisible (imager);
}

void WidthPanel::resized()
{
    DragPanel::resized();
    const auto w = getWidth();
    grid::place (width, w, 0, grid::kKnobRows[0]);
    grid::place (monoBelow, w, 1, grid::kKnobRows[0]);
    // Uses its own button width of 132 in place of the grid's default 104.
    scListen.button.setBounds (grid::scListen (getHeight(), kListenWidth));
    imager.setBounds (grid::display (w));
}
