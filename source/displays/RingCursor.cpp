#include "displays/RingCursor.h"

#include <algorithm>

namespace ui
{
RingCursor::Span RingCursor::next (int writeIndex, unsigned blockCounter, int expectedSamples) noexcept
{
    if (writeIndex < 0 || writeIndex >= size)
        return {};

    // The first look only learns where the ring is, so stale contents never show.
    if (! primed)
    {
        primed = true;
        lastIndex = writeIndex;
        lastCounter = blockCounter;
        budget = 0.0;
        return {};
    }

    if (expectedSamples >= 0)
        budget = std::min (budget + (double) expectedSamples, kMaxBudget);

    if (blockCounter == lastCounter)
        return {};

    const int written = (writeIndex + size - lastIndex) % size; // a full lap looks like 0
    const unsigned blocks = blockCounter - lastCounter;

    if (expectedSamples < 0)
    {
        if (written == 0)
            return read (writeIndex, blockCounter, size, true, 1.0f);
        if (blocks == 1)
        {
            samplesPerBlock = written;
            return read (writeIndex, blockCounter, written, false, 1.0f);
        }
        if (samplesPerBlock > 0 && (double) blocks * (double) samplesPerBlock >= (double) size)
            return read (writeIndex, blockCounter, size, true, 1.0f);
        return read (writeIndex, blockCounter, written, false, 1.0f);
    }

    const double limit = 4.0 * std::max ((double) size, smoothedBudget);
    if (budget > limit)
    {
        // The clock jumped (a stall, a suspended machine): trust the ring, not the time.
        budget = 0.0;
        smoothedBudget += 0.25 * (limit - smoothedBudget);
        return written == 0 ? Span {} : read (writeIndex, blockCounter, written, false, 1.0f);
    }

    smoothedBudget += 0.25 * (budget - smoothedBudget);
    if (budget >= (double) size)
        return read (writeIndex, blockCounter, size, true,
                     (float) std::min (budget / (double) size, (double) kMaxDensity));

    // Nothing new yet: the budget keeps accumulating until the samples show up.
    return written == 0 ? Span {} : read (writeIndex, blockCounter, written, false, 1.0f);
}

RingCursor::Span RingCursor::read (int writeIndex, unsigned blockCounter, int count, bool overrun,
                                   float density) noexcept
{
    lastIndex = writeIndex;
    lastCounter = blockCounter;
    budget = 0.0;
    return { (writeIndex + size - count) % size, count, overrun, density };
}
} // namespace ui
