#include "dsp/TruePeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace dsp
{
int TruePeakLimiter::lookaheadFor (double baseRate) noexcept
{
    const double samples = std::round (0.001 * baseRate);
    // The finite test is needed because NaN would slip past the < 2 comparison, and converting it
    // to int is undefined. 44100 Hz gives 44 samples.
    return (! std::isfinite (samples) || samples < 2.0) ? 1 : (int) samples;
}

void TruePeakLimiter::prepare (double baseRate, int numChannels)
{
    lookahead = lookaheadFor (baseRate);
    minWindow = lookahead + 3;
    averageWindow = lookahead + 1;
    delay = lookahead + 13;
    lineHistory = std::max (delay, kBefore);
    channels = std::clamp (numChannels, 1, 2);
    releaseCoeff = (float) (1.0 - std::exp (-1.0 / (0.1 * baseRate)));
    ceiling.setRate (baseRate);
    ceiling.jumpTo (0.0f);

    // The same for every rate: fitted once per process.
    static const TruePeakKernel kernel = designTruePeakKernel();
    tapMagnitudeBound = 0.0;
    for (int j = 0; j < kTruePeakTaps; ++j)
        for (int b = 0; b < kTruePeakPhases; ++b)
            taps[j][b] = kernel[(size_t) b][(size_t) j];
    for (const auto& branch : kernel)
    {
        double magnitude = 0.0;
        for (float tap : branch)
            magnitude += std::abs ((double) tap);
        tapMagnitudeBound = std::max (tapMagnitudeBound, magnitude);
    }

    for (auto& line : inputLines)
        line.assign ((size_t) (lineHistory + kChunk), 0.0f);
    targetLine.assign ((size_t) (minWindow - 1 + kChunk), 1.0f);
    minimumScratch.assign (targetLine.size(), 1.0f);
    smoothedLine.assign ((size_t) (averageWindow + kChunk), 1.0f);
    wasOn = false;
    resetGain();
}

// Back to unity: the next time the limiter is switched on it starts from no reduction.
void TruePeakLimiter::resetGain() noexcept
{
    // Targets never exceed 1, so a history of ones holds nothing back.
    std::fill (targetLine.begin(), targetLine.end(), 1.0f);
    std::fill (smoothedLine.begin(), smoothedLine.end(), 1.0f);
    follower = { 1.0f, (double) averageWindow, 0, 0 };
    atUnity = true;
}

float TruePeakLimiter::process (float* const* audio, int numChannels, int numSamples, bool on,
                                float ceilingDb) noexcept
{
    const int channelCount = std::clamp (numChannels, 0, channels);

    if (! on && wasOn)
        resetGain();
    wasOn = on;

    ceiling.setTarget (ceilingDb);
    if (! on)
        ceiling.skip (numSamples);
    float smallestGain = 1.0f;

    float peaks[kChunk];
    float thresholds[kChunk];
    float gains[kChunk];
    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int length = std::min (kChunk, numSamples - start);
        if (on)
        {
            if (ceiling.isGliding())
            {
                peakThreshold = 1.0e30f;
                for (int n = 0; n < length; ++n)
                {
                    thresholds[n] = kMarginLin * dbToGainInDouble (ceiling.next());
                    peakThreshold = std::min (peakThreshold, thresholds[n]);
                }
            }
            else
            {
                peakThreshold = kMarginLin * dbToGainInDouble (ceiling.getTarget());
                std::fill (thresholds, thresholds + length, peakThreshold);
            }
            takeChunk (audio, channelCount, start, length);
            const bool nothingToReduce = detectPeaks (channelCount, length, peaks);
            if (nothingToReduce && restsAtUnity())
            {
                stayAtUnity (length);
                delayAndApply (audio, channelCount, start, length, nullptr);
            }
            else
            {
                smallestGain = std::min (smallestGain, followGain (peaks, thresholds, length, gains));
                delayAndApply (audio, channelCount, start, length, gains);
            }
        }
        else
        {
            takeChunk (audio, channelCount, start, length);
            delayAndApply (audio, channelCount, start, length, nullptr);
        }
        keepHistory (channelCount, length);
    }
    return smallestGain;
}

void TruePeakLimiter::takeChunk (const float* const* audio, int numChannels, int start, int length) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        std::copy (audio[ch] + start, audio[ch] + start + length, inputLines[ch].data() + lineHistory);
}

// The newest `lineHistory` samples of each line move to its front for the next chunk.
void TruePeakLimiter::keepHistory (int numChannels, int length) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* line = inputLines[ch].data();
        std::copy (line + length, line + length + lineHistory, line);
    }
}

// Returns true when no peak of the chunk is over the threshold, so that every target is 1.
bool TruePeakLimiter::detectPeaks (int numChannels, int length, float peaks[]) noexcept
{
    float loudest = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
        loudest = std::max (loudest, largestMagnitude (inputLines[ch].data() + lineHistory - kBefore,
                                                       (size_t) (kBefore + length)));

    std::fill (peaks, peaks + length, 0.0f);

    // Nothing in reach of the interpolator can sum above the threshold: no phase can either.
    if ((double) loudest * tapMagnitudeBound * (1.0 + 1e-5) <= (double) peakThreshold)
        return true;

    for (int ch = 0; ch < numChannels; ++ch)
        truePeakWindows (inputLines[ch].data() + lineHistory, (size_t) length, taps, peaks);
    return largestMagnitude (peaks, (size_t) length) <= peakThreshold;
}

// With every target of a chunk at 1 and nothing held from before, each step of
// followGain() holds 1, releases 1 to 1 and adds exactly 0 to the average: its gains
// are all 1 and only the ring positions move. Checked once, then known until the
// gain moves again.
bool TruePeakLimiter::restsAtUnity() noexcept
{
    if (! atUnity)
    {
        const auto isOne = [] (float g) { return g == 1.0f; };
        atUnity = follower.smoothed == 1.0f && follower.sum == (double) averageWindow
                  && std::all_of (smoothedLine.begin(), smoothedLine.begin() + averageWindow, isOne)
                  && std::all_of (targetLine.begin(), targetLine.begin() + (minWindow - 1), isOne);
    }
    return atUnity;
}

void TruePeakLimiter::stayAtUnity (int length) noexcept
{
    follower.ringIndex = (follower.ringIndex + length) % averageWindow;
    // The exact resum it may pass finds the same sum: a ring of ones.
    follower.resumCounter = (follower.resumCounter + length) % kResumInterval;
}

float TruePeakLimiter::followGain (const float* peaks, const float* thresholds, int length, float* gains) noexcept
{
    atUnity = false;
    const int history = minWindow - 1;
    float* targets = targetLine.data() + history;
    peakTargets (peaks, thresholds, (size_t) length, targets);

    float heldGains[kChunk];
    slidingMinimum (targetLine.data(), (size_t) length, (size_t) minWindow, minimumScratch.data(), heldGains);
    std::copy (targets + length - history, targets + length, targetLine.data());

    double sums[kChunk];
    const float smallest = followGains (heldGains, (size_t) length, releaseCoeff, averageWindow, kResumInterval,
                                        follower, smoothedLine.data(), sums, gains);
    std::copy (smoothedLine.begin() + length, smoothedLine.begin() + length + averageWindow, smoothedLine.begin());
    return smallest;
}

void TruePeakLimiter::delayAndApply (float* const* audio, int numChannels, int start, int length,
                                     const float* gains) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* delayed = inputLines[ch].data() + lineHistory - delay;
        float* out = audio[ch] + start;
        if (gains == nullptr)
            std::copy (delayed, delayed + length, out);
        else
            for (int n = 0; n < length; ++n)
                out[n] = delayed[n] * gains[n];
    }
}
} // namespace dsp
