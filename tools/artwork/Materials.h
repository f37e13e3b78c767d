#pragma once

#include <juce_graphics/juce_graphics.h>

// Surfaces shared by every asset family. Textures are made at device pixels (the
// stored density) and drawn 1:1 into logical rectangles.
namespace art
{
// Horizontal brushing with long, faint streaks; fine enough to read as machined metal.
juce::Image brushedMetal (int pixelWidth, int pixelHeight, juce::Colour base, float streak, int seed);

// Satin paint: a smooth, slightly mottled coat.
juce::Image paintedMetal (int pixelWidth, int pixelHeight, juce::Colour base, int seed);

// Walnut with the grain running down the length of the board.
juce::Image walnut (int pixelWidth, int pixelHeight, int seed);

// Concentric spun aluminium disc of the given pixel radius, lit from the upper left.
juce::Image spunAluminium (int pixelDiameter, juce::Colour tint);

// Blurs an image's pixels (all four channels) with three box passes of the radius.
void blur (juce::Image& image, int radius);

// A soft shadow of a shape: the path filled in `colour`, blurred by `radius` logical
// points, drawn offset into g (which must carry the density transform).
void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset);

// Edge light of a raised plate lit from above: bright rim top and left, dark bottom and right.
void raisedEdge (juce::Graphics& g, juce::Rectangle<float> r, float corner, float strength = 1.0f);

// A cross-head screw, chrome, lit from above; slots turned by `angle` radians.
void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);

// A fine engraved line: dark groove with a light lower lip.
void engravedLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float darkAlpha = 0.55f);

// Glass over a display: soft reflections and a darker rim, mostly transparent.
void glassSheen (juce::Graphics& g, juce::Rectangle<float> r, float corner, float strength = 1.0f);
} // namespace art
