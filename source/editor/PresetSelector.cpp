#include "editor/PresetSelector.h"

#include "lookandfeel/Rack.h"
#include "presets/FactoryPresets.h"
#include "processor/PluginProcessor.h"

namespace
{
constexpr int kKeySize = 26;
// Two insets of 30 plus one: the narrowest width that leaves the LCD a point to draw on.
constexpr int kMinimumWidth = 61;
constexpr juce::uint32 kMenuBackground = 0xFF15110C;
} // namespace

PresetSelector::PresetSelector (DualCompProcessor& p, ui::Assets& assets)
    : processor (p), leftArrowLookAndFeel (assets, true), rightArrowLookAndFeel (assets, false)
{
    menuLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (kMenuBackground));
    // The casts pick the byte overload of withAlpha: 0xD9 is about 85% opaque, 0x38 about 22%.
    menuLookAndFeel.setColour (juce::PopupMenu::textColourId, Rack::lcdText.withAlpha ((juce::uint8) 0xD9));
    menuLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, Rack::lcdText.withAlpha ((juce::uint8) 0x38));
    menuLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, Rack::lcdText);
    setLookAndFeel (&menuLookAndFeel);

    setTooltip ("Factory presets: the keys step through them, click the name for the list. "
                "A * means you've changed something since the preset loaded.");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    previousKey.setTooltip ("Previous preset");
    previousKey.setLookAndFeel (&leftArrowLookAndFeel);
    // One step back is written as a count minus one forward, because % in C++ keeps the sign of
    // its left operand. With ten presets, index 0 gives (0 + 9) % 10 = 9.
    previousKey.onClick = [this] { step (presets::kNumFactoryPresets - 1); };
    addAndMakeVisible (previousKey);

    nextKey.setTooltip ("Next preset");
    nextKey.setLookAndFeel (&rightArrowLookAndFeel);
    // The extra full turn drops out in the modulo: with ten presets, index 9 gives (9 + 11) % 10 =
    // 0.
    nextKey.onClick = [this] { step (presets::kNumFactoryPresets + 1); };
    addAndMakeVisible (nextKey);
}

PresetSelector::~PresetSelector()
{
    // The look-and-feels are members, but the Component base is destroyed after them, so it must
    // let go of its pointer here first.
    previousKey.setLookAndFeel (nullptr);
    nextKey.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void PresetSelector::resized()
{
    const auto h = getHeight();
    const auto top = (h - kKeySize) / 2;
    // Centres the key in its strip; it comes to 0 while key and strip are both 26 wide.
    const auto inStrip = (kKeyStrip - kKeySize) / 2;
    previousKey.setBounds (inStrip, top, kKeySize, kKeySize);
    nextKey.setBounds (getWidth() - kKeyStrip + inStrip, top, kKeySize, kKeySize);
}

juce::String PresetSelector::displayText() const
{
    juce::String name;
    // Before the first refresh the index is -1, and the LCD shows its prefix without a name.
    if (shownIndex >= 0 && shownIndex < presets::kNumFactoryPresets)
        name = juce::String (presets::factory[(size_t) shownIndex].name).toUpperCase();
    return "PRESET  " + name + (shownModified ? " *" : "");
}

void PresetSelector::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto textWidth = w >= kMinimumWidth ? w - 2 * kLcdInset : 0;
    lcd.draw (g, juce::Rectangle<int> (kLcdInset, 0, textWidth, getHeight()).toFloat(), displayText(),
                   Rack::monoFont (12.5f).withExtraKerningFactor (0.06f), juce::Justification::centredLeft, true);
}

bool PresetSelector::isOverLcd (juce::Point<int> position) const noexcept
{
    const auto w = getWidth();
    // Matches the rectangle that paint() fills, with the right and bottom edges excluded: at a
    // width of 200, x runs from 30 to 169.
    return w >= kMinimumWidth && position.x >= kLcdInset && position.x < w - kLcdInset && position.y >= 0
           && position.y < getHeight();
}

void PresetSelector::mouseDown (const juce::MouseEvent& event)
{
    if (! isOverLcd (event.getPosition()))
        return;

    // The menu call returns at once and its callback runs later, when a plain this might already
    // be dangling.
    juce::Component::SafePointer<PresetSelector> self (this);
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [self] (int result) {
        if (self != nullptr)
            self->menuChosen (result);
    });
}

juce::PopupMenu PresetSelector::buildMenu() const
{
    juce::PopupMenu menu;
    const auto current = processor.getCurrentPresetIndex();
    for (int i = 0; i < presets::kNumFactoryPresets; ++i)
        menu.addItem (i + 1, presets::factory[(size_t) i].name, true, i == current);
    return menu;
}

void PresetSelector::menuChosen (int itemId)
{
    if (itemId <= 0)
        return;
    // Undoes the shift made in buildMenu(): item 4 loads preset 3.
    processor.loadFactoryPreset (itemId - 1);
    refresh();
}

void PresetSelector::step (int offset)
{
    processor.loadFactoryPreset ((processor.getCurrentPresetIndex() + offset) % presets::kNumFactoryPresets);
    // Updates the LCD at once, without waiting for the editor's next timer tick.
    refresh();
}

void PresetSelector::refresh()
{
    const auto index = processor.getCurrentPresetIndex();
    const auto modified = processor.isFactoryPresetModified();
    // The editor's timer calls this about 30 times a second, so an unchanged state must not cause
    // a repaint.
    if (index == shownIndex && modified == shownModified)
        return;
    shownIndex = index;
    shownModified = modified;
    repaint();
}
