#pragma once

#include <juce_graphics/juce_graphics.h>

// The information page drawn over the whole rack: name, version, what Halcyra is, and
// what each of the three ZAP! modes does to the sound.
namespace ui
{
// "v1.0.1  (nogit)": the version and the build it came from.
juce::String versionLine();

void paintInfoOverlay (juce::Graphics& g, int width, int height);
} // namespace ui
