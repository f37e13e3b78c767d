/*
 * Runs the ring delay beside a plain queue model on random audio and requires equal samples, then
 * checks that a zero delay changes nothing. Each ring is prepared with a length and restarted with
 * a delay before it processes audio in place. State carries over from block to block, so one wrong
 * wrap shows up in later output.
 */
#include "dsp/IntegerDelay.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace
{
// The delay as a queue per channel: what the ring must reproduce sample for sample.
struct QueueDelay
{
    std::array<std::deque<float>, 2> queues;

    explicit QueueDelay (int delay)
    {
        // The queue starts with as many zeros as the delay. Since process pushes one sample and
        // pops one, that count never changes: a delay of 2 turns x0, x1, x2 into 0, 0, x0.
        for (auto& q : queues)
            q.assign ((size_t) delay, 0.0f);
    }

    void process (float* const* channels, int numChannels, int numSamples)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
            {
                auto& q = queues[(size_t) ch];
                q.push_back (channels[ch][i]);
                channels[ch][i] = q.front();
                q.pop_front();
            }
    }
};
} // namespace

TEST (IntegerDelay, MatchesAQueueAcrossWrapsBlockSizesAndRestarts)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    // 1000 is longer than every ring tested, so a single call has to wrap many times; the small
    // sizes make wraps fall at varying places within a block.
    const int blockSizes[] { 1, 3, 17, 64, 255, 1000 };

    for (const int length : { 2, 7, 64 })
        for (const int delay : { 1, length / 2, length - 1, length + 5 })
        {
            dsp::IntegerDelay ring;
            ring.prepare (length);
            ring.restart (delay);
            // A ring of 64 is expected to hold at most 63 samples of delay, so a request for 69
            // must behave like 63.
            QueueDelay reference (std::min (delay, length - 1));

            for (int block = 0; block < 40; ++block)
            {
                const int n = blockSizes[(size_t) block % std::size (blockSizes)];
                std::vector<float> a ((size_t) n), b ((size_t) n);
                for (int i = 0; i < n; ++i)
                    a[(size_t) i] = b[(size_t) i] = sample (rng);
                // Copied before processing, because both delays overwrite their input.
                std::vector<float> ra (a), rb (b);
                float* got[] { a.data(), b.data() };
                float* want[] { ra.data(), rb.data() };
                ring.process (got, 2, n);
                reference.process (want, 2, n);
                ASSERT_EQ (a, ra) << "length " << length << " delay " << delay << " block " << block;
                ASSERT_EQ (b, rb) << "length " << length << " delay " << delay << " block " << block;
            }
        }
}

TEST (IntegerDelay, ZeroDelayLeavesTheAudioAlone)
{
    dsp::IntegerDelay ring;
    ring.prepare (8);
    ring.restart (0);
    std::vector<float> a { 1.0f, 2.0f, 3.0f };
    float* channels[] { a.data() };
    ring.process (channels, 1, 3);
    EXPECT_EQ (a, (std::vector<float> { 1.0f, 2.0f, 3.0f }));
}
