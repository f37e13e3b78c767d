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

        const int channelCount = std::min (numChannels, 2);
        int index = writeIndex;
        for (int i = 0; i < numSamples; ++i)
        {
            const int readIndex = (index - delaySamples + length) % length;
            for (int ch = 0; ch < channelCount; ++ch)
            {
                auto& line = lines[(size_t) ch];
                line[(size_t) index] = channels[ch][i];
                channels[ch][i] = line[(size_t) readIndex];
            }
            if (++index == length)
                index = 0;
        }
        writeIndex = index;
    }
};
} // namespace dsp
