/*
 * Counts sample frames by running libFLAC's stream decoder over the input and adding up the block
 * sizes it reports. A Scan travels through the decoder as client data: readBytes pulls bytes from
 * its stream and countFrame adds to its total. The decoded samples themselves are dropped.
 */
#include "FlacLength.h"

#include <memory>

#include <FLAC/stream_decoder.h>

namespace render
{
namespace
{
struct Scan
{
    juce::InputStream& stream;
    juce::int64 frames = 0;
};

// The request is capped at 1 MiB so that it fits the int that read takes. A result of zero or less
// ends the stream.
FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
{
    auto& scan = *static_cast<Scan*> (client);
    const auto wanted = (int) std::min (*bytes, (size_t) 1 << 20);
    const auto got = scan.stream.read (buffer, wanted);
    *bytes = got > 0 ? (size_t) got : 0;
    return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__StreamDecoderWriteStatus countFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[],
                                           void* client)
{
    // blocksize counts samples per channel, so a stereo block of 4096 adds 4096, not 8192.
    static_cast<Scan*> (client)->frames += (juce::int64) frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC refuses to initialise without an error callback, so an empty one is supplied.
void ignoreError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
} // namespace

std::optional<juce::int64> countFlacFrames (juce::InputStream& stream)
{
    const std::unique_ptr<FLAC__StreamDecoder, decltype (&FLAC__stream_decoder_delete)> decoder (
        FLAC__stream_decoder_new(), &FLAC__stream_decoder_delete);
    if (decoder == nullptr)
        return std::nullopt;

    // MD5 checking off: only the frame count matters here, not the samples.
    FLAC__stream_decoder_set_md5_checking (decoder.get(), false);
    Scan scan { stream };
    // The null callbacks are seek, tell, length, end-of-file and metadata; decoding here only
    // reads forward.
    if (FLAC__stream_decoder_init_stream (decoder.get(), readBytes, nullptr, nullptr, nullptr, nullptr, countFrame,
                                          nullptr, ignoreError, &scan)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return std::nullopt;

    if (! FLAC__stream_decoder_process_until_end_of_stream (decoder.get()))
        return std::nullopt;
    return scan.frames;
}
} // namespace render
