#pragma once

#include <memory>

#include <juce_core/juce_core.h>

namespace render
{
// A WAV or AIFF file as the framework's reader should see it: the header and only the
// chunks that carry the audio (WAV: fmt, ds64 and data; AIFF: COMM and SSND), nothing
// after the samples. The metadata chunks are dropped unread: the renderer has no use for
// them, and the framework parses them with loops whose counts a damaged file sets, so a
// few hundred bytes of comments could keep it busy for hours. Any other stream (FLAC,
// or not audio at all) comes back as it was.
struct AudioChunks
{
    std::unique_ptr<juce::InputStream> stream;

    // A WAV format chunk gives a sample rate of 0 or of 2^31 and more. The framework's
    // reader takes it as a signed number and divides by it: rate 0xffffffff with the
    // most negative byte rate stops the process. No such file is usable anyway.
    bool unreadableRate = false;
};
AudioChunks audioChunksOnly (std::unique_ptr<juce::InputStream> source);
} // namespace render
