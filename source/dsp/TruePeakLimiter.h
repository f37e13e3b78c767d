#pragma once

#include "dsp/ParameterRamp.h"
#include "dsp/TruePeakKernel.h"
#include "dsp/TruePeakKernels.h"

#include <array>
#include <vector>

namespace dsp
{
// True-peak limiter with a 1 ms lookahead at the host rate. It detects the 8x interpolated
// peak, holds the deepest gain of the last lookahead + 3 samples, attacks at once, releases
// over 100 ms and smooths the result with a moving average as long as the lookahead, so
// the gain is fully down when the peak leaves the delay. Its delay always runs, so
// switching it never moves the audio in time.
class TruePeakLimiter
{
public:
    // 0.15 dB of safety below the ceiling. The interpolated peak is an estimate, and the
    // gain moving within a steep transient lifts the true peak of the product a little
    // above the gain times the peak; 0.15 dB covers both on full-band material.
    static constexpr float kMarginLin = 0.98287887f;

    // Lookahead in samples for a host rate: 1 ms, and 1 when that rounds below 2.
    static int lookaheadFor (double baseRate) noexcept;
    static int delayFor (double baseRate) noexcept { return lookaheadFor (baseRate) + 13; }

    // Allocates: preparation only. The ceiling starts at 0 dB.
    void prepare (double baseRate, int numChannels);

    // Puts the ceiling straight at a value, without a glide (playback starts there).
    void startAtCeiling (float ceilingDb) noexcept { ceiling.jumpTo (ceilingDb); }

    // Limits numChannels (at most the prepared count) channels in place and returns the
    // smallest gain applied (1 when off). A new ceiling glides there in fixed time.
    float process (float* const* channels, int numChannels, int numSamples, bool on, float ceilingDb) noexcept;

    int getLookahead() const noexcept { return lookahead; }
    int getDelay() const noexcept { return delay; }

private:
    static constexpr int kChunk = 128;
    static constexpr int kResumInterval = 4096;

    void resetGain() noexcept;
    void takeChunk (const float* const* audio, int numChannels, int start, int length) noexcept;
    void keepHistory (int numChannels, int length) noexcept;
    bool detectPeaks (int numChannels, int length, float peaks[]) noexcept;
    bool restsAtUnity() noexcept;
    void stayAtUnity (int length) noexcept;
    float followGain (const float* peaks, const float* thresholds, int length, float* gains) noexcept;
    void delayAndApply (float* const* audio, int numChannels, int start, int length, const float* gains) noexcept;

    int lookahead = 1;
    int minWindow = 4;
    int averageWindow = 2;
    int delay = 14;
    int lineHistory = 23;
    int channels = 2;
    float releaseCoeff = 1.0f;

    // Taps by tap index then branch, so one history sample meets all eight branches at once.
    alignas (32) TruePeakTaps taps {};
    double tapMagnitudeBound = 1.0;   // largest sum of |taps| over the branches
    float peakThreshold = 1.0f;       // the chunk's lowest ceiling less the margin
    ParameterRamp ceiling;            // dB

    // Per channel, the `lineHistory` inputs before the chunk, then the chunk, in time order:
    // the interpolator reads the 23 before each sample, the delayed output `delay` back.
    static constexpr int kBefore = kTruePeakTaps - 1;
    std::vector<float> inputLines[2];
    // The target gains of the last minWindow - 1 samples, then the chunk's, in time order:
    // the held gain of each chunk sample is the minimum of the minWindow values ending at it.
    std::vector<float> targetLine;
    std::vector<float> minimumScratch;
    // The last averageWindow smoothed gains in time order (the average's ring, unrolled),
    // then the chunk's.
    std::vector<float> smoothedLine;
    GainFollower follower;
    bool wasOn = false;
    // Known to hold no reduction at all: smoothed gain, average and both histories at 1.
    bool atUnity = false;
};
} // namespace dsp
