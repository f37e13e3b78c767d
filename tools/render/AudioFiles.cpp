#include "AudioFiles.h"

#include <cmath>
#include <limits>
#include <memory>

#include "AudioChunks.h"
#include "FlacLength.h"

namespace render
{
namespace
{
void registerReadableFormats (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
}

bool isFlac (const juce::AudioFormatReader& reader)
{
    return reader.getFormatName() == juce::FlacAudioFormat().getFormatName();
}

// The sizes the WAV and AIFF readers can unpack; they divide by a frame's size and loop
// for ever on frames larger than their buffer. FLAC's decoder checks its own.
bool isReadableSampleSize (unsigned int bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
}

// The most sample frames the file's bytes can hold: for WAV and AIFF, whose samples are
// stored as they are, its size over the size of a frame; for FLAC, what decoding finds.
juce::int64 framesHeld (const juce::AudioFormatReader& reader, juce::int64 totalBytes, const StreamOpener& open)
{
    if (isFlac (reader))
    {
        auto stream = open();
        if (stream == nullptr)
            return 0;
        return countFlacFrames (*stream).value_or (0);
    }
    return totalBytes / ((juce::int64) reader.bitsPerSample / 8 * reader.numChannels);
}
} // namespace

juce::Result readAudioFile (const juce::File& file, const std::string& role, AudioData& out)
{
    const auto name = role + " " + describe (file);
    if (file.isDirectory())
        return juce::Result::fail (name + " is a folder");
    if (! file.existsAsFile())
        return juce::Result::fail (name + " does not exist");

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        return juce::Result::fail ("cannot read " + name + ": " + stream->getStatus().getErrorMessage().toStdString());

    return readAudioStream ([&stream, &file]() -> std::unique_ptr<juce::InputStream>
                            {
                                if (stream != nullptr)
                                    return std::move (stream);
                                return std::make_unique<juce::FileInputStream> (file);
                            },
                            name, out);
}

juce::Result readAudioStream (const StreamOpener& open, const std::string& name, AudioData& out)
{
    auto chunks = audioChunksOnly (open());
    if (chunks.unreadableRate)
        return juce::Result::fail (name + " has no valid sample rate");
    auto stream = std::move (chunks.stream);
    const auto totalBytes = stream != nullptr ? stream->getTotalLength() : 0;

    juce::AudioFormatManager formats;
    registerReadableFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        return juce::Result::fail (name + " is not a WAV, AIFF or FLAC file");

    const auto channels = (int) reader->numChannels;
    if (channels < 1 || channels > kMaxFileChannels)
        return juce::Result::fail (name + " has " + std::to_string (channels)
                                   + " channels; only mono and stereo files are supported");
    if (! (reader->sampleRate > 0.0) || ! std::isfinite (reader->sampleRate))
        return juce::Result::fail (name + " has no valid sample rate");
    if (! isFlac (*reader) && ! isReadableSampleSize (reader->bitsPerSample))
        return juce::Result::fail (name + " has samples of " + std::to_string (reader->bitsPerSample)
                                   + " bits; only 8, 16, 24, 32 and 64 are supported");
    if (reader->lengthInSamples < 0 || reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        return juce::Result::fail (name + " is too long to render in one piece");

    // The framework's readers take a header's length on trust and hand out silence for
    // whatever is missing, so a few damaged bytes could ask for gigabytes.
    const auto held = framesHeld (*reader, totalBytes, open);
    if (reader->lengthInSamples > held)
        return juce::Result::fail (name + " is damaged: its header claims " + std::to_string (reader->lengthInSamples)
                                   + " samples, the file holds at most " + std::to_string (held));

    const auto length = (int) reader->lengthInSamples;
    out.sampleRate = reader->sampleRate;
    out.samples.setSize (channels, length);
    out.samples.clear();
    if (length > 0 && ! reader->read (&out.samples, 0, length, 0, true, channels > 1))
        return juce::Result::fail ("cannot read the samples of " + name);
    return juce::Result::ok();
}

juce::Result writeFloatWav (StagedFile& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    const auto failure = juce::Result::fail ("cannot write " + file.role() + " " + describe (file.target()));

    auto stream = std::make_unique<juce::FileOutputStream> (file.temporary());
    if (! stream->openedOk())
        return juce::Result::fail (failure.getErrorMessage() + ": " + stream->getStatus().getErrorMessage());
    stream->setPosition (0);
    stream->truncate();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return failure;
    stream.release(); // the writer owns it now

    const bool written = writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    writer.reset(); // finishes the header and closes the file

    // The data alone takes this much; a full disk leaves less.
    const auto dataBytes = (juce::int64) samples.getNumSamples() * samples.getNumChannels() * 4;
    if (! written || file.temporary().getSize() < dataBytes)
        return juce::Result::fail (failure.getErrorMessage() + ": the data could not be written");
    return juce::Result::ok();
}
} // namespace render
