#pragma once

#include <optional>

#include <juce_core/juce_core.h>

namespace render
{
// The number of sample frames a FLAC stream really holds, found by decoding it to the end;
// none when it is not FLAC at all. Its header's count can claim anything, and the
// framework's reader would hand out silence for every sample that is not there.
std::optional<juce::int64> countFlacFrames (juce::InputStream& stream);
} // namespace render
