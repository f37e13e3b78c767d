/*
 * Counts heap calls made on the calling thread during processBlock and requires none once prepare
 * has run. scenarios() builds a list of parameter sets, bus layouts and optional between-block
 * actions; the first test runs 24 noise blocks through a fresh processor for each entry. Filling
 * buffers and moving parameters happens before the counter is built, so only processBlock is
 * measured. The second test covers the one exception, a block larger than announced.
 */
#include <gtest/gtest.h>

#include <random>

#include "support/AllocationCounter.h"
#include "support/Render.h"

namespace
{
struct Scenario
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    bool withKey = false;
    bool mono = false;
    // Runs between counted blocks (outside the count), as a host or the editor would.
    std::function<void (DualCompProcessor&, int block)> betweenBlocks {};
};

// Bypass flags go to 0 and the amounts away from zero, so the stages have work to do during the
// count. stereoMode goes to both FET_STEREO and OPTO_STEREO.
std::vector<std::pair<const char*, float>> everyStageIn (float stereoMode)
{
    return {
        { "SAT_BYPASS", 0 }, { "DRIVE", 60 }, { "FET_BYPASS", 0 }, { "FET_INPUT", 12 }, { "FET_RATIO", 2 },
        { "OPTO_PEAK", 70 }, { "OPTO_GAIN", 4 }, { "WIDTH", 40 }, { "FINAL_WIDTH", -30 }, { "PRE_WIDTH_HPF", 120 },
        { "POST_WIDTH_HPF", 200 }, { "ZAP_GLUE", 50 }, { "ZAP_SMEAR", 50 }, { "ZAP_PUSH", 50 }, { "MIX", 70 },
        { "VOL_MATCH", 1 }, { "LIMIT_ON", 1 }, { "LIMIT_CEIL", -3 }, { "FET_STEREO", stereoMode },
        { "OPTO_STEREO", stereoMode }, { "FET_SC_HPF", 150 }, { "SC_HPF", 90 },
    };
}

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> list;
    list.push_back ({ "defaults", {} });
    for (float mode : { 0.0f, 1.0f, 2.0f, 3.0f })
        list.push_back ({ "every stage in", everyStageIn (mode) });
    auto listen = everyStageIn (1);
    for (const char* id : { "FET_SC_LISTEN", "SC_LISTEN", "PRE_WIDTH_SC_LISTEN", "POST_WIDTH_SC_LISTEN" })
        listen.push_back ({ id, 1 });
    list.push_back ({ "listen switches", listen });
    auto keyed = everyStageIn (0);
    keyed.push_back ({ "FET_SC_EXT", 1 });
    keyed.push_back ({ "OPTO_SC_EXT", 1 });
    list.push_back ({ "external key", keyed, true });
    auto fourX = everyStageIn (1);
    fourX.push_back ({ "OS_RENDER", 1 });
    list.push_back ({ "4x", fourX });
    // The two flags are positional: no key input, mono layout.
    list.push_back ({ "mono", everyStageIn (1), false, true });
    // Alternates 0, 1, 0, 1, so the setting keeps changing between blocks throughout the run.
    list.push_back ({ "oversampling switches", everyStageIn (0), false, false, [] (DualCompProcessor& p, int block)
                      { test::setParam (p, "OS_RENDER", (float) (block % 2)); } });
    // Writes a new value every third block: 0, 111, 222 % 120 = 102, 93 and so on, so the routing
    // jumps about and two further blocks run before the next change.
    list.push_back ({ "routing dip", everyStageIn (0), false, false, [] (DualCompProcessor& p, int block)
                      { if (block % 3 == 0) test::setParam (p, "ROUTING_STATE", (float) ((block * 37) % 120)); } });
    // Blocks 0 to 7 store 0, 0, 1, 1, 2, 2, 3, 3; from block 8 on -1 is stored, so the count also
    // covers the time after the last lift.
    list.push_back ({ "lift fade", everyStageIn (0), false, false, [] (DualCompProcessor& p, int block)
                      { p.liftedStage.store (block < 8 ? (block / 2) % 5 : -1); } });
    list.push_back ({ "bypass toggles", everyStageIn (2), false, false, [] (DualCompProcessor& p, int block)
                      {
                          for (const char* id : { "SAT_BYPASS", "FET_BYPASS", "OPTO_BYPASS", "PRE_WIDTH_BYPASS",
                                                  "POST_WIDTH_BYPASS", "ZAP_ON", "VOL_MATCH", "LIMIT_ON" })
                              test::setParam (p, id, (float) (block % 2));
                      } });
    return list;
}
} // namespace

TEST (RealtimeRules, ProcessBlockNeitherAllocatesNorFreesInSteadyState)
{
    if (! test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting needs glibc without a sanitizer";

    constexpr int blockSize = 512;
    std::mt19937 rng (7);
    std::normal_distribution<float> noise (0.0f, 0.3f);

    for (const auto& scenario : scenarios())
    {
        SCOPED_TRACE (scenario.name);
        DualCompProcessor p;
        for (const auto& [id, value] : scenario.settings)
            test::setParam (p, id, value);
        test::prepare (p, 48000.0, blockSize, scenario.withKey, scenario.mono);

        const int channels = p.getTotalNumInputChannels();
        juce::AudioBuffer<float> buffer (std::max (channels, 2), blockSize);
        juce::MidiBuffer midi;

        size_t allocations = 0, frees = 0;
        // The very first block counts too, so whatever processBlock needs must be allocated by
        // prepare.
        for (int block = 0; block < 24; ++block)
        {
            if (scenario.betweenBlocks)
                scenario.betweenBlocks (p, block);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, noise (rng));

            // Built last and destroyed at the end of the pass, so refills and betweenBlocks stay
            // uncounted. Its constructor zeroes the totals, which is why they are summed here.
            const test::ScopedAllocationCounter counter;
            p.processBlock (buffer, midi);
            allocations += counter.count().allocations;
            frees += counter.count().frees;
        }
        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (frees, 0u);
    }
}

TEST (RealtimeRules, OnlyABlockLargerThanAnnouncedGrowsTheBuffers)
{
    if (! test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting needs glibc without a sanitizer";

    DualCompProcessor p;
    test::prepare (p, 44100.0, 128);
    juce::AudioBuffer<float> big (2, 1024);
    big.clear();
    juce::MidiBuffer midi;

    // The first oversized block has to allocate, and the second of the same size must find the
    // memory already there.
    size_t grow = 0, after = 0;
    {
        const test::ScopedAllocationCounter counter;
        p.processBlock (big, midi);
        grow = counter.count().allocations;
    }
    {
        const test::ScopedAllocationCounter counter;
        p.processBlock (big, midi);
        after = counter.count().allocations;
    }
    EXPECT_GT (grow, 0u);
    EXPECT_EQ (after, 0u);
}
