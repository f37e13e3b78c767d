#pragma once

#include <string>

#include <juce_core/juce_core.h>

namespace render
{
// A factory preset named by its index (0-9) or its exact name.
juce::Result findFactoryPreset (const std::string& text, int& index);
} // namespace render
