#pragma once

#include <juce_graphics/juce_graphics.h>

// Where everything sits on the fixed 1280 x 760 rack, in logical pixels.
namespace layout
{
inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 760;

// Header
inline const juce::Rectangle<int> logo { 74, 16, 290, 42 };
inline const juce::Rectangle<int> lcd { 388, 23, 250, 28 };
inline const juce::Rectangle<int> aboutKey { 1180, 24, 26, 26 };
inline const juce::Rectangle<int> oversampling { aboutKey.getX() - 182, 13, 158, 46 };
inline constexpr int kPresetGap = 24;
inline constexpr int kPresetMaxWidth = 320;

// The five module slots
inline constexpr int kNumSlots = 5;
inline constexpr int kSlotX = 68;
inline constexpr int kSlotPitch = 198;
inline constexpr int kSlotY = 68;
inline constexpr int kModuleWidth = 190;
inline constexpr int kModuleHeight = 600;

inline juce::Rectangle<int> slot (int index) noexcept
{
    return { kSlotX + kSlotPitch * index, kSlotY, kModuleWidth, kModuleHeight };
}

// The slot a drop at editor x lands in: left of the rack counts as the first slot, right
// of it as the last.
inline constexpr int kDropSlotOrigin = 64;
inline int dropSlotForX (int x) noexcept
{
    return juce::jlimit (0, kNumSlots - 1, (x - kDropSlotOrigin) / kSlotPitch);
}

// Where the drop highlight of a slot is repainted and drawn.
inline juce::Rectangle<int> highlightArea (int index) noexcept
{
    return slot (index).expanded (2).getIntersection ({ 0, 0, kWidth, kHeight });
}
inline juce::Rectangle<float> highlightPlate (int index) noexcept
{
    return slot (index).reduced (2).toFloat();
}
inline constexpr float kHighlightCorner = 4.0f;
inline constexpr juce::uint8 kHighlightAlpha = 0x73; // 45 %

// Output module
inline const juce::Point<int> outputFaceplate { 1058, 68 };
inline const juce::Rectangle<int> outputTitle { 1070, 80, 130, 16 };
inline const juce::Rectangle<int> mixKnob { 1090, 108, 90, 102 };
inline const juce::Rectangle<int> mixLabel { 1058, 214, 154, 12 };
inline const juce::Rectangle<int> outputKnob { 1090, 236, 90, 102 };
inline const juce::Rectangle<int> outputLabel { 1058, 342, 154, 12 };
inline const juce::Rectangle<int> ceilingKnob { 1090, 364, 90, 102 };
inline const juce::Rectangle<int> ceilingLabel { 1058, 470, 154, 12 };
inline const juce::Rectangle<int> limiterMeter { 1068, 494, 134, 74 };
inline const juce::Rectangle<int> volMatchButton { 1068, 588, 134, 30 };
inline const juce::Rectangle<int> limiterButton { 1068, 626, 134, 30 };

// ZAP! strip
inline const juce::Point<int> zapStrip { 68, 697 };
inline const juce::Rectangle<int> zapSwitch { 74, 697, 200, 46 };
inline const juce::Rectangle<int> glueLabel { 302, 697, 62, 46 };
inline const juce::Rectangle<int> glueSlider { 364, 700, 220, 40 };
inline const juce::Rectangle<int> smearLabel { 612, 697, 62, 46 };
inline const juce::Rectangle<int> smearSlider { 674, 700, 220, 40 };
inline const juce::Rectangle<int> pushLabel { 922, 697, 62, 46 };
inline const juce::Rectangle<int> pushSlider { 984, 700, 220, 40 };
} // namespace layout
