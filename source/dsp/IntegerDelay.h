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
    std::vector<float> heard; // the samples a call takes from a line, before it is overwritten
    int length = 1;
    int writeIndex = 0;
    int delaySamples = 0;

    // Allocates: preparation only.
    void prepare (int newLength)
    {
        length = std::max (1, newLength);
        for (auto& line : lines)
            line.assign ((size_t) length, 0.0f);
        heard.assign ((size_t) length, 0.0f);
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

    // The same as writing each sample at the write index and reading the one delaySamples
    // behind it, sample by sample, but a block at a time: the first delaySamples outputs
    // come from the line, the rest are the block's own input moved along, and the line
    // keeps the newest inputs.
    void process (float* const* channels, int numChannels, int numSamples) noexcept
    {
        if (delaySamples <= 0 || numSamples <= 0)
            return;

        const int channelCount = std::min (numChannels, 2);
        const int fromLine = std::min (delaySamples, numSamples);
        const int readStart =
            writeIndex >= delaySamples ? writeIndex - delaySamples : writeIndex - delaySamples + length;
        const int kept = std::min (numSamples, length);
        const int keptStart = (int) (((long long) writeIndex + numSamples - kept) % length);
        for (int ch = 0; ch < channelCount; ++ch)
        {
            float* line = lines[(size_t) ch].data();
            float* data = channels[ch];
            copyOut (line, readStart, heard.data(), fromLine);
            copyIn (data + numSamples - kept, line, keptStart, kept);
            if (numSamples > fromLine)
                std::copy_backward (data, data + (numSamples - fromLine), data + numSamples);
            std::copy (heard.data(), heard.data() + fromLine, data);
        }
        writeIndex = (int) (((long long) writeIndex + numSamples) % length);
    }

private:
    // n samples of a line from index start on, wrapping at its end.
    void copyOut (const float* line, int start, float* out, int n) const noexcept
    {
        const int first = std::clamp (length - start, 0, n);
        std::copy (line + start, line + start + first, out);
        if (n > first)
            std::copy (line, line + (n - first), out + first);
    }

    void copyIn (const float* in, float* line, int start, int n) const noexcept
    {
        const int first = std::clamp (length - start, 0, n);
        std::copy (in, in + first, line + start);
        if (n > first)
            std::copy (in + first, in + n, line);
    }
};
} // namespace dsp
