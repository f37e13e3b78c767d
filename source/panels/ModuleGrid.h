#pragma once

#include <juce_graphics/juce_graphics.h>

#include "panels/ModuleControls.h"

// The column grid every module lays out against: two knob columns, three knob rows and
// the display across the top.
namespace grid
{
inline constexpr int kKnobRows[] { 156, 274, 392 };
inline constexpr int kKnobWidth = 80;
inline constexpr int kKnobHeight = 94;
inline constexpr int kCaptionGap = 98; // from the top of the knob box
inline constexpr int kCaptionHeight = 12;
inline constexpr int kDisplayWidth = 170;
inline constexpr int kDisplayHeight = 95;
inline constexpr int kDisplayTop = 44;
inline constexpr int kBlockHeight = 110; // the stereo-mode block beside a knob

inline int half (int width) noexcept { return (width - 16) / 2; }
inline int inset (int width) noexcept { return (half (width) - kKnobWidth) / 2; }
inline int columnX (int width, int column) noexcept { return column == 0 ? 8 : half (width) + 8; }

inline juce::Rectangle<int> knob (int width, int column, int rowY) noexcept
{
    return { columnX (width, column) + inset (width), rowY, kKnobWidth, kKnobHeight };
}

inline juce::Rectangle<int> caption (int width, int column, int rowY) noexcept
{
    return { columnX (width, column), rowY + kCaptionGap, half (width), kCaptionHeight };
}

inline juce::Rectangle<int> display (int width) noexcept
{
    return { (width - kDisplayWidth) / 2, kDisplayTop, kDisplayWidth, kDisplayHeight };
}

// The right-hand cell of a knob row, where a compressor keeps its stereo-mode block.
inline juce::Rectangle<int> rightBlock (int width, int rowY) noexcept
{
    return { columnX (width, 1), rowY, half (width), kBlockHeight };
}

inline void place (ModuleKnob& k, int width, int column, int rowY)
{
    k.slider.setBounds (knob (width, column, rowY));
    k.label.setBounds (caption (width, column, rowY));
}

// The sidechain switches along a compressor's bottom edge.
inline juce::Rectangle<int> scListen (int height, int width = 104) noexcept { return { 4, height - 33, width, 26 }; }
inline juce::Rectangle<int> extKey (int height) noexcept { return { 102, height - 33, 86, 26 }; }
} // namespace grid
