#pragma once

#include <functional>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace art
{
// Artwork is stored at twice the logical density.
constexpr int kDensity = 2;

// Paints frame `frame` of an asset into the box (0, 0, w, h) of logical points; the
// context is already scaled to the stored density.
using Painter = std::function<void (juce::Graphics&, int frame)>;

struct Entry
{
    const char* name;
    const char* file;
    int x, y, w, h, frames;
    const char* anchor;
    Painter paint;
};

// The 44 images in manifest order.
const std::vector<Entry>& artworkTable();
} // namespace art
