#include "dsp/TruePeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace dsp
{
int TruePeakLimiter::lookaheadFor (double baseRate) noexcept
{
    const double samples = std::round (0.001 * baseRate);
    return (! std::isfinite (samples) || samples < 2.0) ? 1 : (int) samples;
}

void TruePeakLimiter::prepare (double baseRate, int numChannels)
{
    lookahead = lookaheadFor (baseRate);
    delay = lookahead + 13;
    delayLength = lookahead + 14;
    channels = std::clamp (numChannels, 1, 2);
    for (auto& line : delayLines)
        line.assign ((size_t) delayLength, 0.0f);
    delayWriteIndex = 0;
}

float TruePeakLimiter::process (float* const* audio, int numChannels, int numSamples, bool, float) noexcept
{
    const int channelCount = std::min (numChannels, channels);
    int index = delayWriteIndex;
    for (int n = 0; n < numSamples; ++n)
    {
        const int readIndex = (index - delay + delayLength) % delayLength;
        for (int ch = 0; ch < channelCount; ++ch)
        {
            auto& line = delayLines[ch];
            line[(size_t) index] = audio[ch][n];
            audio[ch][n] = line[(size_t) readIndex];
        }
        if (++index == delayLength)
            index = 0;
    }
    delayWriteIndex = index;
    return 1.0f;
}
} // namespace dsp
