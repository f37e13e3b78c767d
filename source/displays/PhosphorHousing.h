#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"
#include "displays/DisplayBackdrop.h"
#include "displays/GlassComposite.h"
#include "displays/PhosphorGlass.h"

namespace ui
{
// What the waveform scope and the stereo imagers share: a bezel, a phosphor screen behind
// a glass, the repaints of only the glass a trace lit or will light, and what lies beneath
// them kept in one picture. Clicks pass through.
class PhosphorHousing : public juce::Component
{
public:
    // followTrace, called on the frames between repaints, widens a repaint still pending
    // to what the beam drew since.
    void followTrace();
    virtual juce::Rectangle<int> getPendingRepaintArea() const noexcept { return glassView.getPendingArea(); }

    void resized() override { backdrop.forget (*this); }
    void moved() override { backdrop.forget (*this); }
    void parentHierarchyChanged() override { backdrop.forget (*this); }
    void alphaChanged() override { backdrop.followAlpha (*this); }

protected:
    PhosphorHousing (Assets& assets, const char* glassArt);

    virtual PhosphorScreen& screen() noexcept = 0;

    // Asks for a repaint of the glass the trace lit or will light; the screen is rendered
    // once, in the paint this asks for.
    void askForTrace();
    // The bezel's and the glass's art, looked up on the first paint.
    void findArt();
    float unitScale() const noexcept { return (float) getWidth() / kScopeHousingWidth; }

    Assets& assets;
    int bezel = -1, glass = -1;
    PhosphorGlass glassView;
    DisplayBackdrop backdrop;
    GlassComposite composite;

private:
    const char* glassArt;
    bool looked = false;
};
} // namespace ui
