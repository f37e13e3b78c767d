#include <gtest/gtest.h>

#include <random>

#include "fuzz/StateInvariants.h"
#include "processor/PluginProcessor.h"
#include "support/Render.h"

// A deterministic stand-in for the fuzzer, so every CI run exercises the state restore
// with thousands of damaged blobs: the seed corpus (with every blob the fuzzer has found)
// plus bit flips, truncations, splices, inserted bytes and malformed UTF-8. Under the
// sanitizers a blob that writes out of bounds stops the run.
namespace
{
using Blob = std::vector<uint8_t>;

Blob toBlob (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return Blob (bytes, bytes + block.getSize());
}

std::vector<Blob> seedCorpus()
{
    std::vector<Blob> seeds;
    const juce::File folder (HALCYRA_STATE_CORPUS_DIR);
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock bytes;
        if (file.loadFileAsData (bytes))
            seeds.push_back (toBlob (bytes));
    }

    DualCompProcessor p;
    juce::MemoryBlock state;
    p.getStateInformation (state);
    seeds.push_back (toBlob (state));
    test::setParam (p, "ROUTING_STATE", 88.0f);
    test::setParam (p, "LIMIT_CEIL", -7.5f);
    p.getStateInformation (state);
    seeds.push_back (toBlob (state));
    return seeds;
}

// Sequences that a lenient decoder misreads: overlong forms, surrogates, values past
// U+10FFFF, bytes that never occur, stray continuations and sequences cut short.
const std::vector<Blob>& malformedUtf8()
{
    static const std::vector<Blob> sequences {
        { 0xe0, 0x89, 0x9e }, { 0xc0, 0xaf }, { 0xc0, 0x80 }, { 0xe0, 0x80, 0xaf }, { 0xf0, 0x80, 0x80, 0xaf },
        { 0xed, 0xa0, 0x80 }, { 0xed, 0xbf, 0xbf }, { 0xf4, 0x90, 0x80, 0x80 }, { 0xf8, 0x88, 0x80, 0x80, 0x80 },
        { 0xfe }, { 0xff }, { 0x80 }, { 0xbf, 0xbf }, { 0xe2, 0x82 }, { 0xf0, 0x9f, 0x98 },
    };
    return sequences;
}

Blob mutate (const Blob& seed, const std::vector<Blob>& others, std::mt19937& rng)
{
    Blob blob = seed;
    const auto pick = [&] (size_t n) { return n == 0 ? size_t (0) : std::uniform_int_distribution<size_t> (0, n - 1) (rng); };
    const int edits = 1 + (int) pick (4);
    for (int e = 0; e < edits; ++e)
    {
        switch (pick (7))
        {
            case 0: if (! blob.empty()) blob[pick (blob.size())] ^= (uint8_t) (1u << pick (8)); break;
            case 1: blob.resize (pick (blob.size() + 1)); break;
            case 2: blob.insert (blob.begin() + (long) pick (blob.size() + 1), (uint8_t) pick (256)); break;
            case 3: if (! blob.empty()) blob.erase (blob.begin() + (long) pick (blob.size())); break;
            case 4:
            {
                const auto& other = others[pick (others.size())];
                if (! other.empty() && ! blob.empty())
                {
                    const size_t from = pick (other.size());
                    blob.resize (pick (blob.size()));
                    blob.insert (blob.end(), other.begin() + (long) from, other.end());
                }
                break;
            }
            case 5:
            {
                const auto& bad = malformedUtf8()[pick (malformedUtf8().size())];
                blob.insert (blob.begin() + (long) pick (blob.size() + 1), bad.begin(), bad.end());
                break;
            }
            default: if (blob.size() > 8) blob[4 + pick (4)] = (uint8_t) pick (256); break; // the length field
        }
    }
    return blob;
}
} // namespace

TEST (StateFuzz, DamagedBlobsNeverBreakTheStateInvariants)
{
    const auto seeds = seedCorpus();
    ASSERT_GE (seeds.size(), 2u);

    DualCompProcessor p;
    test::StateInvariants invariants (p);
    std::mt19937 rng (20261221);
    for (const auto& seed : seeds)
        ASSERT_EQ (invariants.check (seed.data(), seed.size()), "");

    for (int i = 0; i < 3000; ++i)
    {
        const auto blob = mutate (seeds[(size_t) i % seeds.size()], seeds, rng);
        const auto problem = invariants.check (blob.data(), blob.size());
        ASSERT_EQ (problem, "") << "mutation " << i << ", " << blob.size() << " bytes";
    }
}
