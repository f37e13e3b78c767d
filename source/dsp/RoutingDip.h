#pragma once

#include "dsp/Decibels.h"
#include "dsp/RoutingOrder.h"

#include <algorithm>
#include <cmath>

namespace dsp
{
// The click-free change of stage order: the chain's output falls to silence over 10 ms
// with the old order, the order switches at the silent point, and the output rises
// again over 10 ms with the new one. A change during the rise starts a new fall from
// the level reached; a change during the fall just moves where it lands.
struct RoutingDip
{
    static constexpr double kSeconds = 0.010;

    int routingIndex = kDefaultRoutingIndex;
    int routingTarget = kDefaultRoutingIndex;
    int routingFadeLength = 1;
    int routingFadePosition = 1;

    bool isSteady() const noexcept { return routingIndex == routingTarget && routingFadePosition == routingFadeLength; }

    // Adopt an order at once, at full level.
    void jumpTo (int index) noexcept
    {
        routingIndex = routingTarget = index;
        routingFadePosition = routingFadeLength;
    }

    void setRate (double processingRate) noexcept
    {
        const int newLength = rampLength (kSeconds, processingRate);
        const double scaled = std::round ((double) newLength * (double) routingFadePosition / (double) routingFadeLength);
        routingFadePosition = (int) std::clamp (scaled, 0.0, (double) newLength);
        routingFadeLength = newLength;
    }

    // Walks numSamples samples in segments of one order each. For every segment it fills
    // gains[start .. start + length) and calls runSegment (start, length, orderIndex).
    template <typename RunSegment>
    void walk (int numSamples, float* gains, RunSegment&& runSegment)
    {
        const int L = routingFadeLength;
        const float invLength = 1.0f / (float) L;
        int start = 0;

        while (start < numSamples)
        {
            const int rest = numSamples - start;
            int p = routingFadePosition;
            int length = rest;

            if (p == 0 && routingIndex != routingTarget)
                routingIndex = routingTarget;

            if (p == 0 || routingIndex == routingTarget)
            {
                for (int k = 0; k < rest; ++k)
                {
                    gains[start + k] = p == L ? 1.0f : (float) p * invLength;
                    if (p < L)
                        ++p;
                }
            }
            else
            {
                const int untilSilent = p;
                for (int k = 0; k < rest; ++k)
                {
                    if (k == untilSilent)
                    {
                        length = k;
                        break;
                    }
                    --p;
                    gains[start + k] = (float) p * invLength;
                }
            }

            routingFadePosition = p;
            runSegment (start, length, routingIndex);
            start += length;
        }
    }
};
} // namespace dsp
