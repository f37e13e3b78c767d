#pragma once

#include "Options.h"

#include <juce_core/juce_core.h>

namespace render
{
// Builds the processor and its editor off screen, with the state, preset and values of
// the command line (and, with --input, that audio run through it first), and writes what
// the window shows as a PNG at 1x or 2x. Nothing is written on failure.
juce::Result runSnapshot (const Options& options);
} // namespace render
