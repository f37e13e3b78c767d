#pragma once

#include <cstdint>

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// One image of the skin as the manifest describes it. Offsets and sizes are logical
// points; the PNG behind it holds frames stacked vertically at twice that density.
struct AssetInfo
{
    juce::String name;   // dotted name the code asks for, "knob.72.strip"
    juce::String file;   // original file name of the embedded image
    juce::String anchor; // coordinate frame the offsets refer to; recorded, not interpreted
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t frames = 1;
};

// Where the VU needle turns and how long it is, relative to the meter housing.
struct VuGeometry
{
    juce::Point<float> pivot;
    float radius = 0.0f;
    juce::Rectangle<float> face;
};
} // namespace ui
