#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// Draws an image whose pixels map one to one onto the device's (a whole device scale, the
// image that many times the area's size) into a logical area of whole points, touching
// only what lies inside the clip: the same pixels as Graphics::drawImage at full opacity,
// and it leaves the context's opacity at 1. drawImage sizes its work by the whole image,
// an edge table over every line the image covers with the clip cut out of it, which under
// a needle's few dirty pixels costs a faceplate or the rack many times the copy itself.
void blitWithinClip (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area);

// Up to this many points of clip bounds over the image, a window onto it is copied; beyond
// it, an image fill is laid through the clip, which costs more a pixel but nothing for the
// parts of the bounds that the clip leaves out.
inline constexpr int kCompactClipArea = 128 * 128;
} // namespace ui
