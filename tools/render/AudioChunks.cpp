#include "AudioChunks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace render
{
namespace
{
constexpr int kHeaderBytes = 12;     // container id, size, form type
constexpr int kChunkHeaderBytes = 8; // chunk id, size
constexpr juce::uint32 kUnknownSize = 0xffffffff; // RF64 keeps its sizes in ds64

struct Segment
{
    // start points at the chunk's own header, and length counts that header and any pad byte, so a
    // segment replays as a complete chunk.
    juce::int64 start, length; // in the source
};

// The header from memory, then the kept ranges of the source, one after the other.
class SegmentedStream final : public juce::InputStream
{
public:
    SegmentedStream (std::unique_ptr<juce::InputStream> s, juce::MemoryBlock h, std::vector<Segment> kept)
        : source (std::move (s)), header (std::move (h)), segments (std::move (kept))
    {
        total = (juce::int64) header.getSize();
        for (const auto& segment : segments)
            total += segment.length;
    }

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // Only the logical position moves here; read seeks the source itself, so a failing source
        // shows up there as a short read.
        position = juce::jlimit ((juce::int64) 0, total, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        auto* out = static_cast<char*> (destination);
        int done = 0;
        while (done < maxBytes && position < total)
        {
            const auto headerBytes = (juce::int64) header.getSize();
            if (position < headerBytes)
            {
                const auto n = (int) std::min ((juce::int64) (maxBytes - done), headerBytes - position);
                std::memcpy (out + done, static_cast<const char*> (header.getData()) + position, (size_t) n);
                done += n;
                position += n;
                continue;
            }

            // Find the segment holding this position. With a 12-byte header and segments of 24 and
            // 1008 bytes, position 40 gives offset 28; the first segment takes off 24, leaving
            // byte 4 of the second.
            auto offset = position - headerBytes;
            const Segment* segment = nullptr;
            for (const auto& s : segments)
            {
                if (offset < s.length)
                {
                    segment = &s;
                    break;
                }
                offset -= s.length;
            }
            if (segment == nullptr || ! source->setPosition (segment->start + offset))
                break;

            // Stop at the segment's end, because the next kept range may lie elsewhere in the
            // source; the loop then seeks there.
            const auto wanted = (int) std::min ((juce::int64) (maxBytes - done), segment->length - offset);
            const auto got = source->read (out + done, wanted);
            if (got <= 0)
                break;
            done += got;
            position += got;
            if (got < wanted)
                break; // the source is shorter than it said
        }
        return done;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    juce::MemoryBlock header;
    std::vector<Segment> segments;
    juce::int64 total = 0, position = 0;
};

juce::uint32 readSize (const unsigned char* bytes, bool bigEndian)
{
    return bigEndian ? juce::ByteOrder::bigEndianInt (bytes) : juce::ByteOrder::littleEndianInt (bytes);
}

void writeSize (unsigned char* bytes, juce::uint32 size, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        bytes[bigEndian ? 3 - i : i] = (unsigned char) (size >> (8 * i));
}

// Chunk ids are four raw bytes with no terminator, so string comparison would run past them.
bool is (const char* id, const char* name) { return std::memcmp (id, name, 4) == 0; }

// The chunks before the samples that the framework's readers need to read them.
bool isFormatChunk (const char* id, bool riff)
{
    return riff ? is (id, "fmt ") || is (id, "ds64") : is (id, "COMM");
}

// The rate field of the WAV format chunk at position: after the chunk header, the format
// tag and the channel count. In a chunk too short to hold it the reader's rate takes its
// top byte from the next kept chunk's name, which is plain text, so it stays positive.
bool hasReadableRate (juce::InputStream& source, juce::int64 position, juce::int64 end)
{
    constexpr int kRateOffset = kChunkHeaderBytes + 4;
    unsigned char rate[4];
    if (position + kRateOffset + 4 > end || ! source.setPosition (position + kRateOffset)
        || source.read (rate, 4) != 4)
        return true; // the reader finds no rate and refuses the file itself
    const auto value = juce::ByteOrder::littleEndianInt (rate);
    return value > 0 && value <= (juce::uint32) std::numeric_limits<juce::int32>::max();
}
} // namespace

AudioChunks audioChunksOnly (std::unique_ptr<juce::InputStream> source)
{
    if (source == nullptr)
        return { std::move (source) };

    const auto start = source->getPosition();
    const auto fileBytes = source->getTotalLength();
    std::array<unsigned char, kHeaderBytes> head {};
    if (fileBytes < kHeaderBytes || source->read (head.data(), kHeaderBytes) != kHeaderBytes)
    {
        source->setPosition (start);
        return { std::move (source) };
    }

    const auto* id = reinterpret_cast<const char*> (head.data());
    const bool riff = is (id, "RIFF") || is (id, "RF64");
    const bool aiff = is (id, "FORM");
    if (! riff && ! aiff)
    {
        source->setPosition (start);
        return { std::move (source) };
    }

    const bool bigEndian = aiff;
    const char* samplesId = riff ? "data" : "SSND";

    // Every step moves on by at least a chunk header, so the walk ends within the file.
    std::vector<Segment> segments;
    bool unreadableRate = false;
    juce::int64 position = kHeaderBytes;
    while (position + kChunkHeaderBytes <= fileBytes)
    {
        unsigned char chunk[kChunkHeaderBytes];
        if (! source->setPosition (position) || source->read (chunk, kChunkHeaderBytes) != kChunkHeaderBytes)
            break;

        const auto size = readSize (chunk + 4, bigEndian);
        const auto* chunkId = reinterpret_cast<const char*> (chunk);
        const auto end = std::min (fileBytes, position + kChunkHeaderBytes + (juce::int64) size + (juce::int64) (size & 1));
        if (is (chunkId, samplesId))
        {
            // The samples end the view; an RF64 file gives their size elsewhere.
            segments.push_back ({ position, (size == kUnknownSize ? fileBytes : end) - position });
            break;
        }
        if (isFormatChunk (chunkId, riff))
            segments.push_back ({ position, end - position });
        if (riff && is (chunkId, "fmt "))
            unreadableRate = unreadableRate || ! hasReadableRate (*source, position, end);
        position = end;
    }

    juce::MemoryBlock header (head.data(), head.size());
    auto* sizeField = static_cast<unsigned char*> (header.getData()) + 4;
    if (readSize (sizeField, bigEndian) != kUnknownSize)
    {
        juce::int64 body = kHeaderBytes - kChunkHeaderBytes;
        for (const auto& segment : segments)
            body += segment.length;
        writeSize (sizeField, (juce::uint32) body, bigEndian);
    }
    return { std::make_unique<SegmentedStream> (std::move (source), std::move (header), std::move (segments)),
             unreadableRate };
}
} // namespace render
