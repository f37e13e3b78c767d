#include <cstddef> // ScopeRing.h uses size_t without including it
#include "displays/RingCursor.h"
#include "dsp/ScopeRing.h"

#include <gtest/gtest.h>

namespace
{
// A ring written the way a width stage writes it, one call at a time, and read the way
// the editor's frame callback reads it.
struct RingCursorOnScopeRing : ::testing::Test
{
    dsp::ScopeRing<2> ring;
    ui::RingCursor cursor;
    float nextValue = 1.0f;

    void stageCall (int samples)
    {
        dsp::ScopeRing<2>::Writer writer (ring);
        for (int i = 0; i < samples; ++i, nextValue += 1.0f)
            writer.push (nextValue, -nextValue);
        writer.publish();
    }

    void stageCalls (int calls, int samples)
    {
        for (int c = 0; c < calls; ++c)
            stageCall (samples);
    }

    ui::RingCursor::Span look (int expectedSamples = -1)
    {
        return cursor.next (ring.writeIndex.load(), (unsigned) ring.blockCounter.load(), expectedSamples);
    }

    // The span holds the newest samples written, oldest first, on both channels.
    void expectNewest (const ui::RingCursor::Span& span)
    {
        for (int k = 0; k < span.count; ++k)
        {
            const float expected = nextValue - (float) span.count + (float) k;
            ASSERT_EQ (ring.read (0, span.start + k), expected) << k;
            ASSERT_EQ (ring.read (1, span.start + k), -expected) << k;
        }
    }
};
} // namespace

TEST_F (RingCursorOnScopeRing, FirstLookOnlyPrimes)
{
    stageCalls (3, 200); // stale contents from before the editor opened
    EXPECT_EQ (cursor.next (512, 3u, -1).count, 0); // an index outside the ring gives nothing...
    EXPECT_EQ (look().count, 0);                    // ...and the first valid look only primes
    EXPECT_EQ (look().count, 0);                    // nothing new since

    stageCall (100);
    const auto span = look();
    EXPECT_EQ (span.count, 100);
    EXPECT_FALSE (span.overrun);
    expectNewest (span);
}

TEST_F (RingCursorOnScopeRing, WithoutTimingLearnsTheBlockSizeToSpotOverruns)
{
    look();
    stageCall (96);
    EXPECT_EQ (look().count, 96);
    EXPECT_EQ (cursor.getSamplesPerBlock(), 96);

    stageCalls (4, 96); // 384: fits
    auto span = look();
    EXPECT_EQ (span.count, 384);
    EXPECT_FALSE (span.overrun);
    expectNewest (span);

    stageCalls (6, 96); // 576 wrapped past the last read: looks like 64 new samples
    span = look();
    EXPECT_TRUE (span.overrun);
    EXPECT_EQ (span.count, 512);
    EXPECT_EQ (span.start, ring.writeIndex.load()); // the whole ring, oldest first
    expectNewest (span);

    stageCall (512); // exactly one lap in one call looks like nothing new
    span = look();
    EXPECT_TRUE (span.overrun);
    EXPECT_EQ (span.count, 512);
    EXPECT_FLOAT_EQ (span.density, 1.0f);
}

TEST_F (RingCursorOnScopeRing, WithTimingTheBudgetDecides)
{
    look (0);
    stageCall (100);
    auto span = look (100);
    EXPECT_EQ (span.count, 100);
    EXPECT_FALSE (span.overrun);

    // Time passes before the block shows up: the expectation is kept for the next look.
    EXPECT_EQ (look (60).count, 0);
    stageCall (120);
    span = look (60);
    EXPECT_EQ (span.count, 120);
    expectNewest (span);

    // Three laps in one frame: the whole ring, with three times the energy.
    stageCalls (3, 512);
    span = look (1536);
    EXPECT_TRUE (span.overrun);
    EXPECT_EQ (span.count, 512);
    EXPECT_FLOAT_EQ (span.density, 3.0f);

    // A jump of the clock far past anything seen reads what the ring says, plainly.
    stageCall (50);
    span = look (1000000);
    EXPECT_FALSE (span.overrun);
    EXPECT_EQ (span.count, 50);
    EXPECT_FLOAT_EQ (span.density, 1.0f);
}

TEST_F (RingCursorOnScopeRing, DensityIsCappedAtFour)
{
    look (0);
    // Let the smoothed budget grow so that a large frame is not taken for a clock jump.
    for (int frame = 0; frame < 40; ++frame)
    {
        stageCalls (6, 512);
        look (3000);
    }
    stageCalls (6, 512);
    const auto span = look (3000);
    EXPECT_TRUE (span.overrun);
    EXPECT_FLOAT_EQ (span.density, 4.0f);
}
