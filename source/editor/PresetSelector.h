#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "assets/Assets.h"
#include "lookandfeel/ArrowKeyLookAndFeel.h"
#include "lookandfeel/LcdCache.h"
#include "lookandfeel/RackMenuLookAndFeel.h"

class DualCompProcessor;

// The header's preset strip: an LCD reading "PRESET  " and the current factory preset's
// name (with " *" once something was changed since it loaded), the keys either side that
// step through the ten presets in a ring, and the list that a click on the name opens.
class PresetSelector : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int kKeyStrip = 26; // each key's strip at the left and right edge
    static constexpr int kLcdInset = 30; // the LCD sits four points clear of either key

    PresetSelector (DualCompProcessor& processor, ui::Assets& assets);
    ~PresetSelector() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

    // Brings the display in step with the processor's preset and its modified mark.
    void refresh();

    // What the LCD reads.
    juce::String displayText() const;
    int getShownIndex() const noexcept { return shownIndex; }
    bool isShownModified() const noexcept { return shownModified; }

    juce::TextButton& getPreviousKey() noexcept { return previousKey; }
    juce::TextButton& getNextKey() noexcept { return nextKey; }

    // True for a point over the LCD, where a click opens the list.
    bool isOverLcd (juce::Point<int> position) const noexcept;

    // The pop-up list, ticked at the current preset; it acts on its choice only while
    // this selector still exists.
    juce::PopupMenu buildMenu() const;
    void menuChosen (int itemId);

private:
    void step (int offset);

    DualCompProcessor& processor;
    RackMenuLookAndFeel menuLookAndFeel;
    ArrowKeyLookAndFeel leftArrowLookAndFeel;
    ArrowKeyLookAndFeel rightArrowLookAndFeel;
    juce::TextButton previousKey;
    juce::TextButton nextKey;
    Rack::LcdCache lcd;
    int shownIndex = -1;
    bool shownModified = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelector)
};
