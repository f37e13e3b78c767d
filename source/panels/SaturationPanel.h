/*
 * Declares the saturation panel, which owns its controls and the binding that links both harmonics
 * buttons to one parameter, and lends out the scope and buttons by reference for as long as the
 * panel lives.
 */
#pragma once

#include <array>
#include <memory>

#include "displays/PhosphorWaveScope.h"
#include "panels/ButtonGroupBinding.h"
#include "panels/DragPanel.h"

// The saturation module: input and drive, the EVEN / ODD harmonics pair and the
// phosphor waveform scope.
class SaturationPanel : public DragPanel
{
public:
    SaturationPanel (juce::AudioProcessorValueTreeState& parameters, RackStyles& styles, ui::Assets& assets);
    ~SaturationPanel() override;

    void resized() override;

    PhosphorWaveScope& getScope() noexcept { return scope; }
    // The index must be 0 (EVEN) or 1 (ODD); the array access does not check it.
    juce::TextButton& getHarmonicsButton (int index) { return harmonics[(size_t) index]; }

private:
    ModuleKnob input, drive;
    std::array<juce::TextButton, 2> harmonics;
    juce::Label harmonicsLabel;
    std::unique_ptr<ButtonGroupBinding> harmonicsBinding;
    PhosphorWaveScope scope;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaturationPanel)
};
