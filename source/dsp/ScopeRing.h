#pragma once

#include <array>
#include <cstddef>
#include <atomic>

namespace dsp
{
// The most recent samples of a stage, for the editor's scopes. The audio thread writes
// the samples, then the write index, then bumps the block counter; a reader that sees
// a new counter value also sees the index that belongs to it. The samples themselves
// may be overwritten while a reader copies them, which the displays tolerate; they are
// relaxed atomics only so that the exchange is well defined.
template <int NumChannels>
struct ScopeRing
{
    static constexpr int kSize = 512;
    static constexpr int kChannels = NumChannels;

    std::array<std::array<std::atomic<float>, (size_t) kSize>, (size_t) NumChannels> samples {};
    std::atomic<int> writeIndex { 0 };
    std::atomic<int> blockCounter { 0 };

    // One stage call's writes: keeps the index locally and publishes it at the end.
    class Writer
    {
    public:
        explicit Writer (ScopeRing& ringToWrite) noexcept
            : ring (ringToWrite), index (ringToWrite.writeIndex.load (std::memory_order_relaxed)) {}

        void push (float value) noexcept
        {
            ring.samples[0][(size_t) index].store (value, std::memory_order_relaxed);
            advance();
        }

        void push (float left, float right) noexcept
        {
            static_assert (NumChannels == 2, "two-channel ring");
            ring.samples[0][(size_t) index].store (left, std::memory_order_relaxed);
            ring.samples[1][(size_t) index].store (right, std::memory_order_relaxed);
            advance();
        }

        // The same ring contents as pushing all n values (or pairs) one by one: only the
        // newest kSize can survive, so the older ones are stepped over unwritten.
        void pushAll (const float* values, int n) noexcept
        {
            for (int i = stepOverOlder (n); i < n; ++i)
                push (values[i]);
        }

        void pushAll (const float* left, const float* right, int n) noexcept
        {
            static_assert (NumChannels == 2, "two-channel ring");
            for (int i = stepOverOlder (n); i < n; ++i)
                push (left[i], right[i]);
        }

        // Index first, then the counter: the order the reader relies on.
        void publish() noexcept
        {
            ring.writeIndex.store (index, std::memory_order_release);
            ring.blockCounter.fetch_add (1, std::memory_order_acq_rel);
        }

    private:
        void advance() noexcept { index = (index + 1) & (kSize - 1); }

        int stepOverOlder (int n) noexcept
        {
            const int skipped = n > kSize ? n - kSize : 0;
            index = (index + skipped) & (kSize - 1);
            return skipped;
        }

        ScopeRing& ring;
        int index;
    };

    float read (int channel, int index) const noexcept
    {
        return samples[(size_t) channel][(size_t) (index & (kSize - 1))].load (std::memory_order_relaxed);
    }
};
} // namespace dsp
