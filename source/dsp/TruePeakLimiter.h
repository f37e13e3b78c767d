#pragma once

#include <vector>

namespace dsp
{
// True-peak limiter with a 1 ms lookahead at the host rate. Its delay always runs, so
// switching it never moves the audio in time.
class TruePeakLimiter
{
public:
    // 0.05 dB of safety below the ceiling.
    static constexpr float kMarginLin = 0.99426007f;

    // Lookahead in samples for a host rate: 1 ms, and 1 when that rounds below 2.
    static int lookaheadFor (double baseRate) noexcept;
    static int delayFor (double baseRate) noexcept { return lookaheadFor (baseRate) + 13; }

    // Allocates: preparation only.
    void prepare (double baseRate, int numChannels);

    // Limits numChannels (at most the prepared count) channels in place and returns the
    // smallest gain applied (1 when off).
    float process (float* const* channels, int numChannels, int numSamples, bool on, float ceilingDb) noexcept;

    int getLookahead() const noexcept { return lookahead; }
    int getDelay() const noexcept { return delay; }

private:
    int lookahead = 1;
    int delay = 14;
    int delayLength = 15;
    int channels = 2;
    int delayWriteIndex = 0;
    std::vector<float> delayLines[2];
};
} // namespace dsp
