/*
 * Checks that the panels' button groups and their parameters stay in step in both directions, and
 * that controls sit at fixed places. Each panel test builds a processor first and an editor on top
 * of it, then either sets a parameter and looks at which button is lit, or calls a button's click
 * handler and reads both the lit button and the parameter. The rule that turns a value into a
 * button index is tested separately, without an editor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/DualCompEditor.h"
#include "panels/ButtonGroupBinding.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "support/EditorKit.h"

namespace
{
// Takes a callable from index to button, so one helper serves panels with different accessors. It
// returns the index of the lit button, -1 when none is lit and -2 when several are, so a broken
// exclusive group can't pass as a valid choice.
template <typename Buttons>
int litButton (Buttons&& button, int count)
{
    int lit = -1;
    for (int i = 0; i < count; ++i)
        if (button (i).getToggleState())
        {
            if (lit >= 0)
                return -2; // more than one
            lit = i;
        }
    return lit;
}
} // namespace

TEST (ButtonGroupBinding, ChoosesTheButtonForAValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value;
        int buttons;
        bool isSwitch;
        int lit;
    };
    // A plain group rounds to the nearest index and clamps to its ends: 3.7 lights button 4, 9.0
    // over five buttons also lights 4, and infinity over four lights 3. NaN falls back to 0. A
    // two-way switch turns on strictly above 0.5, so 0.5 itself still lights button 0.
    const Case cases[] {
        { 0.0f, 5, false, 0 },  { 0.4f, 5, false, 0 }, { 0.6f, 5, false, 1 }, { 3.0f, 5, false, 3 },
        { 3.7f, 5, false, 4 },  { 9.0f, 5, false, 4 }, { -2.0f, 5, false, 0 }, { 2.6f, 4, false, 3 },
        { 2.4f, 4, false, 2 },  { nan, 4, false, 0 },  { inf, 4, false, 3 },  { 0.5f, 2, true, 0 },
        { 0.51f, 2, true, 1 },  { 1.0f, 2, true, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ButtonGroupBinding::buttonFor (c.value, c.buttons, c.isSwitch), c.lit)
            << c.value << " over " << c.buttons << (c.isSwitch ? " (switch)" : "");
}

TEST (ModulePanels, RatioButtonsFollowAndSetTheRatio)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    auto& fet = editor.getFetPanel();
    // The explicit return type matters: without it the lambda would try to return a copy of the
    // button instead of a reference.
    auto ratio = [&] (int i) -> juce::Button& { return fet.getRatioButton (i); };
    EXPECT_EQ (litButton (ratio, 5), 0);

    test::setParameter (p, ParamID::FET_RATIO, 4.0f); // "All", as a preset sets it
    EXPECT_EQ (litButton (ratio, 5), 4);

    // Calling the handler directly sends no mouse click, so the button doesn't toggle itself. The
    // lit state can change only through what the handler sets off.
    fet.getRatioButton (1).onClick();
    EXPECT_EQ (litButton (ratio, 5), 1);
    EXPECT_EQ (test::parameterValue (p, ParamID::FET_RATIO), 1.0f);
}

TEST (ModulePanels, StereoModeBlocksFollowAndSetTheirCompressor)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    struct Block
    {
        StereoModeSelector& selector;
        const char* id;
    };
    for (const auto& block : { Block { editor.getFetPanel().getStereoMode(), ParamID::FET_STEREO },
                               Block { editor.getOptoPanel().getStereoMode(), ParamID::OPTO_STEREO } })
    {
        SCOPED_TRACE (block.id);
        auto mode = [&] (int i) -> juce::Button& { return block.selector.getButton (i); };
        test::setParameter (p, block.id, 3.0f); // automated to its last choice
        EXPECT_EQ (litButton (mode, 4), 3);
        EXPECT_EQ (block.selector.getButton (3).getButtonText(), "SIDE");
        block.selector.getButton (1).onClick();
        EXPECT_EQ (litButton (mode, 4), 1);
        EXPECT_EQ (test::parameterValue (p, block.id), 1.0f);
    }
    // The two blocks are independent.
    EXPECT_EQ (test::parameterValue (p, ParamID::FET_STEREO), 1.0f);

    // Four 36-point buttons in the 87-point block, centred.
    const auto& fetBlock = editor.getFetPanel().getStereoMode();
    EXPECT_EQ (fetBlock.getWidth(), 87);
    // Two buttons and a gap of 4 take 36 + 4 + 36 = 76 of the 87 points. Half of the remaining 11,
    // rounded down, gives the left edge of 5, and the second column starts at 5 + 36 + 4 = 45.
    EXPECT_EQ (editor.getFetPanel().getStereoMode().getButton (0).getBounds(), juce::Rectangle<int> (5, 18, 36, 24));
    EXPECT_EQ (editor.getFetPanel().getStereoMode().getButton (3).getBounds(), juce::Rectangle<int> (45, 46, 36, 24));
}

TEST (ModulePanels, HarmonicsPairSwitchesBetweenEvenAndOdd)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    auto& sat = editor.getSaturationPanel();
    auto pair = [&] (int i) -> juce::Button& { return sat.getHarmonicsButton (i); };

    sat.getHarmonicsButton (1).onClick();
    EXPECT_EQ (test::parameterValue (p, ParamID::SAT_TYPE), 1.0f);
    EXPECT_EQ (litButton (pair, 2), 1);

    test::setParameter (p, ParamID::SAT_TYPE, 0.0f);
    EXPECT_EQ (litButton (pair, 2), 0);
}

TEST (ModulePanels, PlaceTheirControlsOnTheColumnGrid)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    auto& fet = editor.getFetPanel();
    // The columns are 87 wide and start at 8 and 95. An 80-wide knob is centred with 3 points on
    // its left, hence x = 11 and x = 98, while its label takes the full column from 95.
    EXPECT_EQ (fet.findKnob (ParamID::FET_INPUT)->slider.getBounds(), juce::Rectangle<int> (11, 156, 80, 94));
    EXPECT_EQ (fet.findKnob (ParamID::FET_RELEASE)->slider.getBounds(), juce::Rectangle<int> (98, 274, 80, 94));
    EXPECT_EQ (fet.findKnob (ParamID::FET_RELEASE)->label.getBounds(), juce::Rectangle<int> (95, 372, 87, 12));
    EXPECT_EQ (fet.getMeter().getBounds(), juce::Rectangle<int> (10, 44, 170, 95));
    // Buttons 31 wide with gaps of 4 repeat every 35 points.
    const int ratioX[] { 9, 44, 79, 114, 149 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (fet.getRatioButton (i).getBounds(), juce::Rectangle<int> (ratioX[i], 514, 31, 24));
    EXPECT_EQ (fet.getExtKey().getBounds(), juce::Rectangle<int> (102, 567, 86, 26));
    EXPECT_EQ (editor.getSaturationPanel().getHarmonicsButton (1).getBounds(), juce::Rectangle<int> (97, 278, 62, 26));
    EXPECT_EQ (editor.getOptoPanel().getStereoMode().getBounds(), juce::Rectangle<int> (95, 274, 87, 110));
    EXPECT_EQ (editor.getPreWidthPanel().getImager().getBounds(), juce::Rectangle<int> (10, 44, 170, 95));
    EXPECT_EQ (editor.getOptoPanel().findKnob (ParamID::OPTO_PEAK)->label.getText(), "PEAK REDUCTION");
}
