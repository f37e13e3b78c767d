/*
 * Plays the same call sequences through the framework's oversampler and the project's own, and
 * requires identical bits after the way up and after the way down. A case lists blocks, resets and
 * growths; playCase applies each step to both objects before going on, so their filter histories
 * stay comparable from block to block. The parameterized test repeats every case for each dispatch
 * target, and a separate test compares latency and factor.
 */
#include <gtest/gtest.h>

#include <hwy/targets.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "dsp/HalfBandOversampler.h"
#include "support/DispatchTargets.h"

namespace
{
using Reference = juce::dsp::Oversampling<float>;

// One call sequence, played on both oversamplers in lockstep.
struct Step
{
    enum Kind
    {
        block,
        reset,
        grow
    } kind;
    // The block length for a block, the new maximum for a growth, and unused for a reset.
    int samples = 0;
};

Step blockOf (int n) { return { Step::block, n }; }
Step resetBoth() { return { Step::reset, 0 }; }
Step growTo (int n) { return { Step::grow, n }; } // what the pipeline does when a host exceeds its block size

struct Case
{
    const char* name;
    // The rate is multiplied by two to this power, so 3 means eight times.
    size_t factorExponent;
    size_t channels; // of the blocks; both oversamplers are built for two, as the processor's are
    bool maximumQuality;
    bool flushDenormals;
    // The largest block both are first prepared for; playCase refuses a longer one until a grow
    // step raises the limit.
    int prepared;
    std::vector<Step> steps;
};

std::ostream& operator<< (std::ostream& os, const Case& c) { return os << c.name; }

std::vector<Step> repeated (int n, int times) { return std::vector<Step> ((size_t) times, blockOf (n)); }

// Takes the left side by value, so a chain of sums extends one temporary and leaves the named
// sequences untouched.
std::vector<Step> operator+ (std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Step> kOddSizes { blockOf (1),   blockOf (3),   blockOf (7),   blockOf (31),
                                    blockOf (33),  blockOf (127), blockOf (255), blockOf (511),
                                    blockOf (129), blockOf (2),   blockOf (5),   blockOf (97) };
// Resets fall between blocks of different lengths, and two come in a row, so a reset of already
// cleared filters is covered as well.
const std::vector<Step> kResets = repeated (300, 4) + std::vector<Step> { resetBoth() } + repeated (77, 5)
                                  + std::vector<Step> { resetBoth(), resetBoth() } + repeated (512, 3);
// Meant for cases prepared with 64: blocks of 700 and 1500 are legal only after their grow steps.
// The shorter blocks of 333 and 41 check that a partly filled working buffer still works.
const std::vector<Step> kGrowth = repeated (64, 5) + std::vector<Step> { growTo (700) } + repeated (700, 3)
                                  + std::vector<Step> { blockOf (333), growTo (1500), blockOf (1500), blockOf (41) };

// Noise with the awkward values a host can send: exact and negative zeros, subnormals,
// large samples and silence.
class Material
{
public:
    float next()
    {
        // The pattern repeats every 4096 samples and runs on across channels and blocks. Twelve
        // stereo blocks of 512 take 12288 samples, three full passes, while a short sequence may
        // end before the later stretches.
        const int i = count++ % 4096;
        if (i >= 1000 && i < 1100)
            return -0.0f;
        // 3.0e-40 lies below the smallest normal float, about 1.18e-38, so these values become
        // zero when denormals are flushed.
        if (i >= 2000 && i < 2100)
            return (i % 2 == 0 ? 1.0f : -1.0f) * 3.0e-40f;
        if (i >= 3000 && i < 3008)
            return (i % 2 == 0 ? 1.0f : -1.0f) * 2.0e5f;
        if (i >= 3500 && i < 3700)
            return 0.0f;
        return noise (random);
    }

private:
    std::mt19937 random { 29 };
    std::uniform_real_distribution<float> noise { -1.0f, 1.0f };
    int count = 0;
};

// First sample whose bits differ, or -1.
long firstDifference (const float* a, const float* b, size_t n)
{
    // Comparing bytes rather than values tells 0.0 from -0.0, which == would call equal, and lets
    // identical NaNs match.
    for (size_t i = 0; i < n; ++i)
        if (std::memcmp (a + i, b + i, sizeof (float)) != 0)
            return (long) i;
    return -1;
}

void expectSameBits (const juce::dsp::AudioBlock<float>& expected, const juce::dsp::AudioBlock<float>& actual,
                     size_t channels, const char* what, int stepIndex)
{
    // A failed assertion leaves only this function; playCase stops through its own failure check.
    // Without equal lengths the loop below could read past the shorter block.
    ASSERT_EQ (expected.getNumSamples(), actual.getNumSamples()) << what << ", step " << stepIndex;
    for (size_t ch = 0; ch < channels; ++ch)
    {
        const auto at =
            firstDifference (expected.getChannelPointer (ch), actual.getChannelPointer (ch), expected.getNumSamples());
        EXPECT_EQ (at, -1) << what << ", step " << stepIndex << ", channel " << ch << ": framework "
                           << (at >= 0 ? expected.getSample ((int) ch, (int) at) : 0.0f) << ", ours "
                           << (at >= 0 ? actual.getSample ((int) ch, (int) at) : 0.0f);
    }
}

// Plays a case through both and compares every upsampled and every downsampled sample. The
// working block is changed between the two halves, as the stages do, so that the way down
// filters material the way up did not produce.
void playCase (const Case& c)
{
    // Held by pointer so that flushing, when asked for, lasts until playCase returns; an object
    // declared inside the if would restore the mode at once.
    std::unique_ptr<juce::ScopedNoDenormals> flush;
    if (c.flushDenormals)
        flush = std::make_unique<juce::ScopedNoDenormals>();

    Reference reference (2, c.factorExponent, Reference::filterHalfBandFIREquiripple, c.maximumQuality, false);
    dsp::HalfBandOversampler ours (2, c.factorExponent, c.maximumQuality);
    reference.initProcessing ((size_t) c.prepared);
    ours.initProcessing ((size_t) c.prepared);

    Material material;
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
    int largest = c.prepared;

    for (int s = 0; s < (int) c.steps.size(); ++s)
    {
        const auto& step = c.steps[(size_t) s];
        if (step.kind == Step::reset)
        {
            reference.reset();
            ours.reset();
            continue;
        }
        if (step.kind == Step::grow)
        {
            largest = step.samples;
            reference.initProcessing ((size_t) largest);
            ours.initProcessing ((size_t) largest);
            continue;
        }

        ASSERT_LE (step.samples, largest);
        juce::AudioBuffer<float> input ((int) c.channels, step.samples);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            for (int i = 0; i < step.samples; ++i)
                input.setSample (ch, i, material.next());
        // Copies of the input serve only as outputs of the right size; the way down overwrites
        // them.
        juce::AudioBuffer<float> referenceOut (input), oursOut (input);

        const juce::dsp::AudioBlock<float> inputBlock (input);
        // The returned blocks refer to each oversampler's own working storage, which
        // processSamplesDown later reads. That is how the edits below reach the way down.
        auto referenceUp = reference.processSamplesUp (inputBlock);
        auto oursUp = ours.processSamplesUp (inputBlock);
        ASSERT_EQ (oursUp.getNumChannels(), c.channels);
        expectSameBits (referenceUp, oursUp, c.channels, "up", s);

        for (size_t ch = 0; ch < c.channels; ++ch)
            for (size_t i = 0; i < oursUp.getNumSamples(); ++i)
            {
                // The noise is drawn once and the same sum goes into both blocks. Both ways down
                // therefore start from equal material, even if the ways up differed.
                const float changed = oursUp.getSample ((int) ch, (int) i) + noise (random);
                referenceUp.setSample ((int) ch, (int) i, changed);
                oursUp.setSample ((int) ch, (int) i, changed);
            }

        juce::dsp::AudioBlock<float> referenceDown (referenceOut), oursDown (oursOut);
        reference.processSamplesDown (referenceDown);
        ours.processSamplesDown (oursDown);
        expectSameBits (referenceDown, oursDown, c.channels, "down", s);
        // Once the outputs differ, later blocks would mostly repeat the same failure. The flag
        // covers the whole test, so after one target has failed, the runs for the remaining
        // targets end after their first block.
        if (testing::Test::HasFailure())
            return;
    }
}

class HalfBandOversamplerMatchesFramework : public testing::TestWithParam<Case>
{
};

TEST_P (HalfBandOversamplerMatchesFramework, BitForBitOnEveryDispatchTarget)
{
    // playCase builds new oversamplers and reseeds its noise on every call, so each run starts
    // from the same state and hears the same samples.
    test::forEachDispatchTarget ([&] { playCase (GetParam()); });
}

INSTANTIATE_TEST_SUITE_P (
    Cases, HalfBandOversamplerMatchesFramework,
    testing::Values (Case { "TwoTimesSteady", 1, 2, true, false, 512, repeated (512, 12) },
                     Case { "FourTimesSteady", 2, 2, true, false, 512, repeated (512, 12) },
                     Case { "TwoTimesOddBlocks", 1, 2, true, false, 512, kOddSizes },
                     Case { "FourTimesOddBlocks", 2, 2, true, false, 512, kOddSizes },
                     Case { "TwoTimesResets", 1, 2, true, false, 512, kResets },
                     Case { "FourTimesResets", 2, 2, true, false, 512, kResets },
                     Case { "TwoTimesBlockGrowth", 1, 2, true, false, 64, kGrowth },
                     Case { "FourTimesBlockGrowth", 2, 2, true, false, 64, kGrowth },
                     Case { "TwoTimesMono", 1, 1, true, false, 512, kOddSizes + repeated (512, 4) },
                     Case { "FourTimesMono", 2, 1, true, false, 512, kOddSizes + repeated (512, 4) },
                     Case { "FourTimesDenormalsFlushed", 2, 2, true, true, 512, repeated (512, 10) },
                     Case { "EightTimesNormalQuality", 3, 2, false, false, 512, kOddSizes }),
    [] (const testing::TestParamInfo<Case>& c) { return std::string (c.param.name); });

// Besides matching the framework, the two-times latency is pinned to a literal 49, so a change
// that moved both together would still fail.
TEST (HalfBandOversampler, ReportsTheFrameworksLatencyAndFactor)
{
    for (const size_t exponent : { 1u, 2u, 3u })
        for (const bool maximumQuality : { true, false })
        {
            const Reference reference (2, exponent, Reference::filterHalfBandFIREquiripple, maximumQuality, false);
            const dsp::HalfBandOversampler ours (2, exponent, maximumQuality);
            EXPECT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples()) << exponent << maximumQuality;
            EXPECT_EQ (ours.getOversamplingFactor(), reference.getOversamplingFactor());
        }

    // What the processor aligns its two paths to.
    EXPECT_FLOAT_EQ (dsp::HalfBandOversampler (2, 1).getLatencyInSamples(), 49.0f);
}
} // namespace
