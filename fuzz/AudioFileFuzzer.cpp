// libFuzzer entry point for the audio file readers as halcyra-render opens them (WAV,
// AIFF, FLAC): any bytes give either audio or one line saying why not.
#include <cstdio>
#include <cstdlib>

#include "AudioFiles.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
[[noreturn]] void broken (const std::string& what)
{
    std::fprintf (stderr, "audio file invariant broken: %s\n", what.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto open = [data, size]() -> std::unique_ptr<juce::InputStream>
    { return std::make_unique<juce::MemoryInputStream> (data, size, false); };

    render::AudioData audio;
    const auto result = render::readAudioStream (open, "INPUT 'fuzz.wav'", audio);
    if (result.failed())
    {
        const auto message = result.getErrorMessage();
        if (message.isEmpty() || message.containsAnyOf ("\r\n"))
            broken ("the refusal is not one line: " + message.toStdString());
        return 0;
    }

    const int channels = audio.samples.getNumChannels();
    if (channels < 1 || channels > render::kMaxFileChannels)
        broken ("read " + std::to_string (channels) + " channels");
    if (! (audio.sampleRate > 0.0) || ! std::isfinite (audio.sampleRate))
        broken ("read a sample rate of " + std::to_string (audio.sampleRate));
    return 0;
}
