#pragma once

#include "Options.h"

#include <juce_core/juce_core.h>

namespace render
{
// Prints the processor's name, version, latency at --rate and its parameters as one
// JSON object.
juce::Result runInfo (const Options& options);
} // namespace render
