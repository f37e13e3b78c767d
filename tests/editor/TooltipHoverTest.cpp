#include <gtest/gtest.h>

#include "editor/DualCompEditor.h"
#include "processor/PluginProcessor.h"

namespace
{
// A pointer event over a component at a point in the editor's coordinates.
juce::MouseEvent pointerAt (DualCompEditor& editor, juce::Component& over, juce::Point<float> inEditor)
{
    const auto local = over.getLocalPoint (&editor, inEditor);
    return { juce::Desktop::getInstance().getMainMouseSource(), local, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &over, &over,
             juce::Time::getCurrentTime(), local, juce::Time::getCurrentTime(), 0, false };
}
} // namespace

// No tooltip window polls the pointer while it is elsewhere; moving between the controls
// keeps the window, leaving the editor ends it.
TEST (TooltipHover, TheTooltipWindowLivesWhileThePointerIsOverTheEditor)
{
    DualCompProcessor processor;
    DualCompEditor editor (processor);
    auto& hover = editor.getTooltipHover();
    auto& mix = editor.getMixKnob();
    EXPECT_FALSE (editor.isShowingTooltips());

    const auto overMix = mix.getBounds().getCentre().toFloat();
    hover.mouseEnter (pointerAt (editor, mix, overMix));
    EXPECT_TRUE (editor.isShowingTooltips());

    hover.mouseExit (pointerAt (editor, mix, overMix + juce::Point<float> (0.0f, 80.0f))); // onto the next knob
    EXPECT_TRUE (editor.isShowingTooltips());

    hover.mouseExit (pointerAt (editor, mix, { 1290.0f, overMix.y })); // past the editor's right edge
    EXPECT_FALSE (editor.isShowingTooltips());

    hover.mouseEnter (pointerAt (editor, editor, { 600.0f, 300.0f }));
    EXPECT_TRUE (editor.isShowingTooltips()); // and the editor closes with it open
}
