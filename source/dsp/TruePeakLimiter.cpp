#include "dsp/TruePeakLimiter.h"

#include <algorithm>
#include <cmath>

#include <juce_dsp/juce_dsp.h>

namespace dsp
{
namespace
{
constexpr int kHistory = kTruePeakTaps;
constexpr int kNewestToCentre = 12; // the raw sample the interpolated phases surround

using Lanes = juce::dsp::SIMDRegister<float>;
constexpr int kLaneGroups = kTruePeakPhases / (int) Lanes::size();
static_assert (kTruePeakPhases % Lanes::size() == 0, "branches fill whole registers");

// The 8x interpolated peaks of Count consecutive samples. `newest` points at the first of
// them in a line of samples in time order, with at least 23 earlier samples before it.
// The branches sit side by side in registers and each history sample is multiplied into
// all of them at once; the Count windows run as independent chains so that the adds
// overlap. Every branch still sums its taps in order from the newest sample on.
template <int Count>
inline void windowPeaks (const float (&taps)[kTruePeakTaps][kTruePeakPhases], const float* newest,
                         float* peaks) noexcept
{
    Lanes acc[(size_t) Count][(size_t) kLaneGroups];
    for (auto& window : acc)
        for (auto& lanes : window)
            lanes = 0.0f;

    for (int j = 0; j < kTruePeakTaps; ++j)
    {
        Lanes tap[kLaneGroups];
        for (int g = 0; g < kLaneGroups; ++g)
            tap[g] = Lanes::fromRawArray (&taps[j][g * (int) Lanes::size()]);
        for (int s = 0; s < Count; ++s)
        {
            const auto x = Lanes::expand (newest[s - j]);
            for (int g = 0; g < kLaneGroups; ++g)
                acc[s][g] = acc[s][g] + tap[g] * x;
        }
    }

    for (int s = 0; s < Count; ++s)
    {
        alignas (32) float branches[kTruePeakPhases];
        for (int g = 0; g < kLaneGroups; ++g)
            acc[s][g].copyToRawArray (branches + g * (int) Lanes::size());

        float peak = std::abs (newest[s - kNewestToCentre]);
        for (float branch : branches)
            peak = std::max (peak, std::abs (branch));
        peaks[s] = std::max (peaks[s], peak);
    }
}

// True when no window ending at one of the samples n0 ... n0 + 3 can detect above the
// threshold. Every branch's sum is bounded by sum_j max_b |tap[b][j]| * |x[n - j]|, and
// |x[n - j]| by the largest magnitude of the four samples n0 - j ... n0 + 3 - j, which
// `groupPeak` holds at n0 - j. The float rounding of these 24-term sums is under 3e-6,
// far inside the 1e-4 allowance, so a skipped batch is one whose exact detection would
// have stayed at or below the threshold: its targets are 1 either way.
inline bool batchStaysBelow (const float (&tapPeaks)[kTruePeakTaps], const float* groupPeak,
                             float threshold) noexcept
{
    float partial[4] {};
    for (int j = 0; j < kTruePeakTaps; j += 4)
        for (int k = 0; k < 4; ++k)
            partial[k] += tapPeaks[j + k] * groupPeak[-(j + k)];

    constexpr float allowance = 1.0f + 1e-4f;
    const float bound = (partial[0] + partial[1]) + (partial[2] + partial[3]);
    return bound * allowance <= threshold && groupPeak[-kNewestToCentre] <= threshold;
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
    ceiling.setRate (baseRate);
    ceiling.jumpTo (0.0f);

    // The same for every rate: fitted once per process.
    static const TruePeakKernel kernel = designTruePeakKernel();
    tapMagnitudeBound = 0.0;
    for (int j = 0; j < kTruePeakTaps; ++j)
    {
        tapPeaks[j] = 0.0f;
        for (int b = 0; b < kTruePeakPhases; ++b)
        {
            taps[j][b] = kernel[(size_t) b][(size_t) j];
            tapPeaks[j] = std::max (tapPeaks[j], std::abs (taps[j][b]));
        }
    }
    for (const auto& branch : kernel)
    {
        double magnitude = 0.0;
        for (float tap : branch)
            magnitude += std::abs ((double) tap);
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
            detectPeaks (audio, channelCount, start, length, peaks);
            smallestGain = std::min (smallestGain, followGain (peaks, thresholds, length, gains));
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
                                   float peaks[]) noexcept
{
    // Per channel, the 23 samples before the chunk and the chunk itself, in time order.
    constexpr int before = kHistory - 1;
    float lines[2][before + kChunk + 3] {};
    float loudest = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* line = lines[ch];
        const float* recent = histories[ch] + historyPosition + 1; // newest first
        for (int k = 0; k < before; ++k)
            line[k] = recent[before - 1 - k];
        std::copy (audio[ch] + start, audio[ch] + start + length, line + before);
        for (int k = 0; k < before + length; ++k)
            loudest = std::max (loudest, std::abs (line[k]));
    }

    std::fill (peaks, peaks + length, 0.0f);

    // Nothing in reach of the interpolator can sum above the threshold: no phase can either.
    if ((double) loudest * tapMagnitudeBound * (1.0 + 1e-5) <= (double) peakThreshold)
    {
        storeHistory (audio, numChannels, start, length);
        return;
    }

    float groupPeaks[before + kChunk];
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // A channel that stays below the threshold cannot change the outcome: the target
        // is 1 unless the loudest channel's peak is above it.
        const float* line = lines[ch];
        for (int k = 0; k < before + length; ++k)
            groupPeaks[k] = std::max (std::max (std::abs (line[k]), std::abs (line[k + 1])),
                                      std::max (std::abs (line[k + 2]), std::abs (line[k + 3])));

        const float* newest = line + before;
        int n = 0;
        for (; n + 4 <= length; n += 4)
            if (! batchStaysBelow (tapPeaks, groupPeaks + before + n, peakThreshold))
                windowPeaks<4> (taps, newest + n, peaks + n);
        for (; n < length; ++n)
            windowPeaks<1> (taps, newest + n, peaks + n);
    }

    storeHistory (audio, numChannels, start, length);
}

float TruePeakLimiter::followGain (const float* peaks, const float* thresholds, int length, float* gains) noexcept
{
    float smallest = 1.0f;
    const double window = (double) averageWindow;
    for (int n = 0; n < length; ++n)
    {
        const float peak = peaks[n];
        const float threshold = thresholds[n];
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
