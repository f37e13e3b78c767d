/*
 * Delays the audio and multiplies it by a gain worked out ahead of time from its interpolated
 * peaks, so the gain is already down when a peak comes out. Every sample goes through peak
 * measurement, a held minimum, a release and a moving average, and the channels share one gain.
 * The rings are sized by prepare, which must run before process; process returns the lowest gain
 * of the block, or 1 when off.
 */
#pragma once

#include "dsp/TruePeakKernel.h"
#include "dsp/TruePeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace test
{
// The true-peak limiter written the slow, obvious way, sample by sample: a ring history,
// one dot product per branch and a linear scan for the held minimum. The real limiter
// must produce exactly its output.
class PlainTruePeakLimiter
{
public:
    void prepare (double baseRate, int numChannels)
    {
        lookahead = dsp::TruePeakLimiter::lookaheadFor (baseRate);
        // These lengths belong together. A sample reaches the centre tap 12 samples after it
        // arrives and leaves the delay after lookahead + 13. The gains averaged at that moment
        // date from 13 to lookahead + 13 samples after its arrival, and a minimum window two
        // longer than the average lets each of them still see the peaks measured 11 to 13 samples
        // after it.
        minWindow = lookahead + 3;
        averageWindow = lookahead + 1;
        delay = lookahead + 13;
        delayLength = lookahead + 14;
        channels = std::clamp (numChannels, 1, 2);
        // A time constant of 0.1 s: at 48 kHz each sample closes about 0.0208 % of the gap.
        release = (float) (1.0 - std::exp (-1.0 / (0.1 * baseRate)));
        kernel = dsp::designTruePeakKernel();
        for (int ch = 0; ch < 2; ++ch)
        {
            delayLines[ch].assign ((size_t) delayLength, 0.0f);
            histories[ch].assign (24, 0.0f);
        }
        minRing.assign ((size_t) minWindow, 1.0f);
        averageRing.assign ((size_t) averageWindow, 1.0f);
        // The running sum has to match a ring full of ones.
        averageSum = averageWindow;
        smoothed = 1.0f;
        delayWrite = historyPosition = minIndex = averageIndex = resumCounter = 0;
        wasOn = false;
        ceilingRamp.setRate (baseRate);
        ceilingRamp.jumpTo (0.0f);
    }

    void startAtCeiling (float ceilingDb) { ceilingRamp.jumpTo (ceilingDb); }

    float process (float* const* audio, int numChannels, int numSamples, bool on, float ceilingDb)
    {
        const int C = std::min (numChannels, channels);
        ceilingRamp.setTarget (ceilingDb);
        if (! on)
            ceilingRamp.skip (numSamples);
        float gMin = 1.0f;

        // Switching off clears only the gain computer. The histories and delay lines keep running,
        // so the latency stays the same and peak measurement is up to date when the limiter comes
        // back on.
        if (! on && wasOn)
        {
            std::fill (minRing.begin(), minRing.end(), 1.0f);
            std::fill (averageRing.begin(), averageRing.end(), 1.0f);
            averageSum = averageWindow;
            smoothed = 1.0f;
            minIndex = averageIndex = resumCounter = 0;
        }
        wasOn = on;

        for (int n = 0; n < numSamples; ++n)
        {
            float P = 0.0f;
            for (int ch = 0; ch < C; ++ch)
            {
                auto& history = histories[ch];
                history[(size_t) historyPosition] = audio[ch][n];
                // Tap 0 is the oldest sample and tap 23 the one just written, so the kernel's
                // first coefficient meets the newest.
                const auto h = [&] (int k) { return history[(size_t) ((historyPosition + 1 + k) % 24)]; };
                float channelPeak = std::abs (h (11));
                for (int b = 0; b < 8; ++b)
                {
                    float acc = 0.0f;
                    for (int j = 0; j < 24; ++j)
                        acc += kernel[(size_t) b][(size_t) j] * h (23 - j);
                    channelPeak = std::max (channelPeak, std::abs (acc));
                }
                P = std::max (P, channelPeak);
            }
            historyPosition = (historyPosition + 1) % 24;

            float g = 1.0f;
            if (on)
            {
                const float threshold = dsp::TruePeakLimiter::kMarginLin * dsp::dbToGainInDouble (ceilingRamp.next());
                // The gain that brings this peak down to the threshold: a peak of 2 against 0.5
                // gives 0.25.
                const float t = P > threshold ? threshold / P : 1.0f;
                minRing[(size_t) minIndex] = t;
                minIndex = (minIndex + 1) % minWindow;
                float m = 1.0f;
                for (float v : minRing)
                    m = std::min (m, v);
                // Falls are taken at once and rises are gradual, so the smoothed gain does not
                // exceed the held minimum and neither do the values averaged from it.
                if (m < smoothed)
                    smoothed = m;
                else
                {
                    const float released = smoothed + (m - smoothed) * release;
                    // A step that no longer moves the gain ends the release at unity.
                    smoothed = m == 1.0f && released == smoothed ? 1.0f : released;
                }
                averageSum += (double) smoothed - (double) averageRing[(size_t) averageIndex];
                averageRing[(size_t) averageIndex] = smoothed;
                averageIndex = (averageIndex + 1) % averageWindow;
                // Adding and subtracting builds up rounding error, so every 4096th sample the sum
                // is rebuilt from the ring. The rebuild affects the low bits, so its timing is
                // part of an exact match.
                if (resumCounter == 4095)
                {
                    resumCounter = 0;
                    averageSum = 0.0;
                    for (float v : averageRing)
                        averageSum += (double) v;
                }
                else
                {
                    ++resumCounter;
                }
                // Rounding can leave the sum slightly above the window length, and the gain must
                // not exceed 1.
                g = (float) std::min (1.0, averageSum / (double) averageWindow);
                gMin = std::min (gMin, g);
            }

            for (int ch = 0; ch < C; ++ch)
            {
                auto& line = delayLines[ch];
                line[(size_t) delayWrite] = audio[ch][n];
                // The line is one longer than the delay, so after the write this reads the oldest
                // slot. It is read with the limiter off too, at a gain of 1.
                audio[ch][n] = line[(size_t) ((delayWrite - delay + delayLength) % delayLength)] * g;
            }
            delayWrite = (delayWrite + 1) % delayLength;
        }
        return gMin;
    }

private:
    int lookahead = 1, minWindow = 4, averageWindow = 2, delay = 14, delayLength = 15, channels = 2;
    float release = 1.0f;
    dsp::TruePeakKernel kernel {};
    std::vector<float> delayLines[2], histories[2], minRing, averageRing;
    double averageSum = 2.0;
    float smoothed = 1.0f;
    int delayWrite = 0, historyPosition = 0, minIndex = 0, averageIndex = 0, resumCounter = 0;
    bool wasOn = false;
    dsp::ParameterRamp ceilingRamp;
};
} // namespace test
