#include "dsp/TruePeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace dsp
{
namespace
{
constexpr int kHistory = kTruePeakTaps;
constexpr int kNewestToCentre = 12; // the raw sample the interpolated phases surround

// The 8x interpolated peak around a window of 24 samples, newest first. Every branch sums
// its taps from the newest sample on, each in its own accumulator.
inline float windowPeak (const float (&taps)[kTruePeakTaps][kTruePeakPhases], const float* window) noexcept
{
    float acc[kTruePeakPhases] {};
    for (int j = 0; j < kTruePeakTaps; ++j)
    {
        const float x = window[j];
        for (int b = 0; b < kTruePeakPhases; ++b)
            acc[b] += taps[j][b] * x;
    }

    float peak = std::abs (window[kNewestToCentre]);
    for (int b = 0; b < kTruePeakPhases; ++b)
        peak = std::max (peak, std::abs (acc[b]));
    return peak;
}

int nextPowerOfTwo (int n) noexcept
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}
} // namespace

int TruePeakLimiter::lookaheadFor (double baseRate) noexcept
{
    const double samples = std::round (0.001 * baseRate);
    return (! std::isfinite (samples) || samples < 2.0) ? 1 : (int) samples;
}

void TruePeakLimiter::SlidingMinimum::prepare (int windowLength)
{
    window = (std::uint32_t) std::max (1, windowLength);
    const int capacity = nextPowerOfTwo ((int) window + 1);
    values.assign ((size_t) capacity, 1.0f);
    times.assign ((size_t) capacity, 0);
    mask = capacity - 1;
    clock = 0;
    clear();
}

float TruePeakLimiter::SlidingMinimum::push (float value) noexcept
{
    const std::uint32_t now = clock++;

    // Candidates older than the window drop off the front...
    while (size > 0 && now - times[(size_t) head] >= window)
    {
        head = (head + 1) & mask;
        --size;
    }
    // ...and any that are not below the new value can never be the minimum again.
    while (size > 0 && values[(size_t) ((head + size - 1) & mask)] >= value)
        --size;

    const auto tail = (size_t) ((head + size) & mask);
    values[tail] = value;
    times[tail] = now;
    ++size;
    return values[(size_t) head];
}

void TruePeakLimiter::prepare (double baseRate, int numChannels)
{
    lookahead = lookaheadFor (baseRate);
    minWindow = lookahead + 3;
    averageWindow = lookahead + 1;
    delay = lookahead + 13;
    delayLength = lookahead + 14;
    channels = std::clamp (numChannels, 1, 2);
    releaseCoeff = (float) (1.0 - std::exp (-1.0 / (0.1 * baseRate)));

    const auto kernel = designTruePeakKernel();
    tapMagnitudeBound = 0.0;
    for (int b = 0; b < kTruePeakPhases; ++b)
    {
        double magnitude = 0.0;
        for (int j = 0; j < kTruePeakTaps; ++j)
        {
            taps[j][b] = kernel[(size_t) b][(size_t) j];
            magnitude += std::abs ((double) taps[j][b]);
        }
        tapMagnitudeBound = std::max (tapMagnitudeBound, magnitude);
    }

    for (auto& line : delayLines)
        line.assign ((size_t) delayLength, 0.0f);
    for (auto& history : histories)
        std::fill (std::begin (history), std::end (history), 0.0f);
    slidingMin.prepare (minWindow);
    averageRing.assign ((size_t) averageWindow, 1.0f);
    delayWriteIndex = 0;
    historyPosition = 0;
    wasOn = false;
    resetGain();
}

// Back to unity: the next time the limiter is switched on it starts from no reduction.
void TruePeakLimiter::resetGain() noexcept
{
    slidingMin.clear();
    std::fill (averageRing.begin(), averageRing.end(), 1.0f);
    averageSum = (double) averageWindow;
    smoothedGain = 1.0f;
    averageIndex = 0;
    resumCounter = 0;
}

float TruePeakLimiter::process (float* const* audio, int numChannels, int numSamples, bool on,
                                float ceilingDb) noexcept
{
    const int channelCount = std::clamp (numChannels, 0, channels);

    if (! on && wasOn)
        resetGain();
    wasOn = on;

    const float ceiling = (float) std::exp ((double) ceilingDb * std::log (10.0) / 20.0);
    const float threshold = kMarginLin * ceiling;
    float smallestGain = 1.0f;

    float peaks[kChunk];
    float gains[kChunk];
    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int length = std::min (kChunk, numSamples - start);
        if (on)
        {
            detectPeaks (audio, channelCount, start, length, threshold, peaks);
            smallestGain = std::min (smallestGain, followGain (peaks, length, threshold, gains));
            delayAndApply (audio, channelCount, start, length, gains);
        }
        else
        {
            storeHistory (audio, channelCount, start, length);
            delayAndApply (audio, channelCount, start, length, nullptr);
        }
    }
    return smallestGain;
}

void TruePeakLimiter::storeHistory (const float* const* audio, int numChannels, int start, int length) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* history = histories[ch];
        const float* input = audio[ch] + start;
        int position = historyPosition;
        for (int n = 0; n < length; ++n)
        {
            history[position] = history[position + kHistory] = input[n];
            position = position == 0 ? kHistory - 1 : position - 1;
        }
    }
    historyPosition = ((historyPosition - length) % kHistory + kHistory) % kHistory;
}

void TruePeakLimiter::detectPeaks (const float* const* audio, int numChannels, int start, int length,
                                   float threshold, float* peaks) noexcept
{
    // When nothing in reach of the interpolator can sum above the threshold, no phase can
    // either: the rounding of 24 float products is far inside the 1e-5 allowance.
    float loudest = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* recent = histories[ch] + historyPosition + 1;
        for (int j = 0; j < kHistory - 1; ++j)
            loudest = std::max (loudest, std::abs (recent[j]));
        const float* input = audio[ch] + start;
        for (int n = 0; n < length; ++n)
            loudest = std::max (loudest, std::abs (input[n]));
    }

    const bool quiet = (double) loudest * tapMagnitudeBound * (1.0 + 1e-5) <= (double) threshold;
    std::fill (peaks, peaks + length, 0.0f);
    if (quiet)
    {
        storeHistory (audio, numChannels, start, length);
        return;
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* history = histories[ch];
        const float* input = audio[ch] + start;
        int position = historyPosition;
        for (int n = 0; n < length; ++n)
        {
            history[position] = history[position + kHistory] = input[n];
            peaks[n] = std::max (peaks[n], windowPeak (taps, history + position));
            position = position == 0 ? kHistory - 1 : position - 1;
        }
    }
    historyPosition = ((historyPosition - length) % kHistory + kHistory) % kHistory;
}

float TruePeakLimiter::followGain (const float* peaks, int length, float threshold, float* gains) noexcept
{
    float smallest = 1.0f;
    const double window = (double) averageWindow;
    for (int n = 0; n < length; ++n)
    {
        const float peak = peaks[n];
        const float target = peak > threshold ? threshold / peak : 1.0f;
        const float held = slidingMin.push (target);

        if (held < smoothedGain)
            smoothedGain = held;
        else
            smoothedGain += (held - smoothedGain) * releaseCoeff;

        auto& oldest = averageRing[(size_t) averageIndex];
        averageSum += (double) smoothedGain - (double) oldest;
        oldest = smoothedGain;
        if (++averageIndex == averageWindow)
            averageIndex = 0;

        // The running sum drifts by rounding; an exact sum now and then pins it down.
        if (resumCounter == kResumInterval - 1)
        {
            resumCounter = 0;
            double exact = 0.0;
            for (float g : averageRing)
                exact += (double) g;
            averageSum = exact;
        }
        else
        {
            ++resumCounter;
        }

        const float gain = (float) std::min (1.0, averageSum / window);
        gains[n] = gain;
        smallest = std::min (smallest, gain);
    }
    return smallest;
}

void TruePeakLimiter::delayAndApply (float* const* audio, int numChannels, int start, int length,
                                     const float* gains) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* line = delayLines[ch].data();
        float* samples = audio[ch] + start;
        int write = delayWriteIndex;
        for (int n = 0; n < length; ++n)
        {
            line[write] = samples[n];
            write = write + 1 == delayLength ? 0 : write + 1;
            // The oldest entry, one past the write position: the input of `delay` samples ago.
            samples[n] = gains != nullptr ? line[write] * gains[n] : line[write];
        }
    }
    delayWriteIndex = (delayWriteIndex + length) % delayLength;
}
} // namespace dsp
