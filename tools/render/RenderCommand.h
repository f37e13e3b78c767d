#pragma once

#include "Options.h"

#include <juce_core/juce_core.h>

namespace render
{
// Renders INPUT to OUTPUT through the processor and writes the optional state and meter
// files; prints the one-line summary on success. Nothing is written on failure.
juce::Result runRender (const Options& options);
} // namespace render
