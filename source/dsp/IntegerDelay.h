#pragma once

#include <algorithm>
#include <array>
#include <vector>

namespace dsp
{
// Two-channel whole-sample delay. It brings the 2x and 4x oversampling paths to one
// common latency, so switching the factor never moves the audio in time.
struct IntegerDelay
{
    std::array<std::vector<float>, 2> lines;
    int length = 1;
    int writeIndex = 0;
    int delaySamples = 0;

    // Allocates: preparation only.
    void prepare (int newLength)
    {
        length = std::max (1, newLength);
        for (auto& line : lines)
            line.assign ((size_t) length, 0.0f);
        writeIndex = 0;
        delaySamples = 0;
    }

    // Empties the lines and sets a new delay, clamped to what the lines can hold.
    void restart (int delay) noexcept
    {
        for (auto& line : lines)
            std::fill (line.begin(), line.end(), 0.0f);
        writeIndex = 0;
        delaySamples = std::clamp (delay, 0, length - 1);
    }

    void process (float* const* channels, int numChannels, int numSamples) noexcept
    {
        if (delaySamples == 0)
            return;

        // Both indices wrap by comparison; delaySamples < length keeps the read behind the write.
        const int channelCount = std::min (numChannels, 2);
        const int readStart =
            writeIndex >= delaySamples ? writeIndex - delaySamples : writeIndex - delaySamples + length;
        for (int ch = 0; ch < channelCount; ++ch)
        {
            float* line = lines[(size_t) ch].data();
            float* data = channels[ch];
            int write = writeIndex;
            int read = readStart;
            for (int i = 0; i < numSamples; ++i)
            {
                line[write] = data[i];
                data[i] = line[read];
                if (++write == length)
                    write = 0;
                if (++read == length)
                    read = 0;
            }
        }
        writeIndex = (int) (((long long) writeIndex + numSamples) % length);
    }
};
} // namespace dsp
