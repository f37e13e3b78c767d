#pragma once

#include "Options.h"

#include <juce_core/juce_core.h>

namespace render
{
// Times the processor on generated stereo noise in memory, one scenario after another,
// and prints seconds, wall time, real-time factor and ns per frame for each.
juce::Result runBench (const Options& options);
} // namespace render
