/*
 * Works the preset selector through a real processor and editor, checking both the processor's
 * preset index and the text on display. Presets are loaded straight into the processor, or picked
 * through the selector's keys and its menu handler. A change made outside the selector is shown
 * once the editor's timer callback has run, so the tests call that by hand.
 */
#include <gtest/gtest.h>

#include "editor/DualCompEditor.h"
#include "presets/FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "support/EditorKit.h"

namespace
{
// Builds the text expected for an unchanged preset. The index must be valid for the factory table,
// as nothing checks it here.
juce::String shownName (int index)
{
    return "PRESET  " + juce::String (presets::factory[(size_t) index].name).toUpperCase();
}
} // namespace

TEST (PresetSelector, KeysStepThroughThePresetsInARing)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    auto& selector = editor.getPresetSelector();
    EXPECT_EQ (selector.getBounds(), juce::Rectangle<int> (662, 23, 312, 28));

    struct Step
    {
        int from;
        bool next;
        int to;
    };
    // Going back from 0 gives 9 and going on from 9 gives 0, so both ends of the ring are covered.
    for (const auto& step : { Step { 0, false, 9 }, Step { 0, true, 1 }, Step { 9, true, 0 }, Step { 5, false, 4 } })
    {
        p.loadFactoryPreset (step.from);
        (step.next ? selector.getNextKey() : selector.getPreviousKey()).onClick();
        EXPECT_EQ (p.getCurrentPresetIndex(), step.to) << step.from << (step.next ? " next" : " previous");
        // No timer callback runs in this loop, so the key itself has to bring the text up to date.
        EXPECT_EQ (selector.displayText(), shownName (step.to));
    }
}

TEST (PresetSelector, MarksAChangedPresetUntilItIsLoadedAgain)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    auto& selector = editor.getPresetSelector();
    p.loadFactoryPreset (2);
    editor.timerCallback();
    EXPECT_EQ (selector.displayText(), shownName (2));

    test::setParameter (p, ParamID::FET_INPUT, test::parameterValue (p, ParamID::FET_INPUT) + 3.0f);
    editor.timerCallback();
    EXPECT_EQ (selector.displayText(), shownName (2) + " *");

    p.loadFactoryPreset (2);
    editor.timerCallback();
    EXPECT_EQ (selector.displayText(), shownName (2));
}

TEST (PresetSelector, OnlyTheLcdOpensTheListWhichTicksTheCurrentPreset)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    auto& selector = editor.getPresetSelector();
    const auto w = selector.getWidth();
    // Both edges are tested from each side: with the width of 312, x from 30 to 281 opens the
    // list.
    for (const auto& [x, opens] : { std::pair { 29, false }, std::pair { 30, true }, std::pair { w - 31, true },
                                    std::pair { w - 30, false } })
        EXPECT_EQ (selector.isOverLcd ({ x, 14 }), opens) << x;

    p.loadFactoryPreset (3);
    const auto menu = selector.buildMenu();
    int items = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_EQ (item.text, juce::String (presets::factory[(size_t) items].name));
        EXPECT_EQ (item.isTicked, items == 3);
        // Item ids start at 1 because a JUCE popup menu reports 0 when it is dismissed.
        EXPECT_EQ (item.itemID, items + 1);
        ++items;
    }
    EXPECT_EQ (items, presets::kNumFactoryPresets);

    selector.menuChosen (0); // dismissed
    EXPECT_EQ (p.getCurrentPresetIndex(), 3);
    selector.menuChosen (1);
    EXPECT_EQ (p.getCurrentPresetIndex(), 0);
    EXPECT_EQ (selector.displayText(), shownName (0));
}
