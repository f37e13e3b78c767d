#pragma once

#include <functional>
#include <memory>
#include <string>

#include <juce_audio_formats/juce_audio_formats.h>

#include "StagedFile.h"

namespace render
{
struct AudioData
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

inline constexpr int kMaxFileChannels = 2;

// Reads a whole WAV, AIFF or FLAC file of one or two channels; role names the file in
// messages ("INPUT", "--sidechain").
juce::Result readAudioFile (const juce::File& file, const std::string& role, AudioData& out);

// What readAudioFile does once the file is open, on any source of the same bytes: open
// returns a new stream from their start each time it is called. A file whose header
// claims more audio than its bytes hold is refused, as is one that is not audio at all;
// name is how messages refer to it ("INPUT 'a.wav'").
using StreamOpener = std::function<std::unique_ptr<juce::InputStream>()>;
juce::Result readAudioStream (const StreamOpener& open, const std::string& name, AudioData& out);

// Writes the samples as a 32-bit float WAV into the staged file's temporary.
juce::Result writeFloatWav (StagedFile& file, const juce::AudioBuffer<float>& samples, double sampleRate);
} // namespace render
