/*
 * Drives one processor through random layouts, block sizes, parameter moves and state restores,
 * and checks the output after each block. Host owns the processor and the single random generator
 * that makes the choices, so a seed replays the same walk. Three things are asserted: finite
 * samples, finite meters that are not above zero, and a limiter ceiling that holds once it has
 * been steady long enough. steadyLimiterSamples carries that last condition from block to block.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "dsp/ParameterRamp.h"
#include "support/Render.h"
#include "support/TruePeak.h"

// A seeded random walk through everything a host may do to the processor. Longer runs:
// HALCYRA_SOAK_BLOCKS=20000 (default 500), another walk: HALCYRA_SOAK_SEED=n.
namespace
{
// atoi gives 0 for text that is not a number. A block count of 0 skips the loop and then fails the
// final check on ceilingChecks.
int envInt (const char* name, int fallback)
{
    const char* text = std::getenv (name);
    return text != nullptr ? std::atoi (text) : fallback;
}

constexpr double kRates[] { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

struct Host
{
    // The noise, too, draws from this generator, so adding or removing a draw anywhere changes the
    // rest of the walk.
    std::mt19937 rng;
    DualCompProcessor p;
    double rate = 48000.0;
    int announced = 512;
    bool withKey = false;
    bool mono = false;

    explicit Host (unsigned seed) : rng (seed) {}

    float uniform (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (rng); }
    int integer (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }
    bool chance (double probability) { return std::bernoulli_distribution (probability) (rng); }

    void reprepare()
    {
        rate = kRates[integer (0, (int) std::size (kRates) - 1)];
        announced = integer (16, 4096);
        withKey = chance (0.5);
        mono = chance (0.25);
        test::prepare (p, rate, announced, withKey, mono);
    }

    // Moves some parameters to random places inside their ranges.
    void moveParameters()
    {
        for (auto* param : p.getParameters())
            if (chance (0.15))
                param->setValueNotifyingHost (uniform (0.0f, 1.0f));
        if (chance (0.1))
            p.liftedStage.store (integer (-1, 4));
    }
};
} // namespace

TEST (Soak, RandomHostBehaviourKeepsTheOutputFiniteAndTheCeilingHeld)
{
    const int blocks = envInt ("HALCYRA_SOAK_BLOCKS", 500);
    const unsigned seed = (unsigned) envInt ("HALCYRA_SOAK_SEED", 1);
    SCOPED_TRACE ("seed " + std::to_string (seed));

    Host host (seed);
    host.reprepare();
    std::normal_distribution<float> noise (0.0f, 1.0f);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer;
    int steadyLimiterSamples = 0; // samples since the limiter and its ceiling last changed
    float lastCeiling = 1.0f;
    bool lastOn = false;
    size_t ceilingChecks = 0;

    for (int block = 0; block < blocks; ++block)
    {
        if (host.chance (0.02))
        {
            host.reprepare();
            steadyLimiterSamples = 0;
        }
        // Saves the state, moves away from it and restores it, all between two blocks.
        if (host.chance (0.03))
        {
            juce::MemoryBlock state;
            host.p.getStateInformation (state);
            host.moveParameters();
            host.p.setStateInformation (state.getData(), (int) state.getSize());
        }
        if (host.chance (0.3))
            host.moveParameters();

        // About one block in ten ignores the announced size and may reach 8192 samples, twice the
        // largest size ever announced.
        const int n = host.chance (0.1) ? host.integer (1, 8192) : host.integer (1, host.announced);
        const int channels = std::max (host.p.getTotalNumInputChannels(), host.p.getTotalNumOutputChannels());
        buffer.setSize (channels, n, false, false, true);
        const float level = host.uniform (0.0f, 2.0f);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, level * noise (host.rng));

        // Read after the last move and before processBlock, so these are the values the block runs
        // with.
        const bool on = test::getParam (host.p, "LIMIT_ON") > 0.5f;
        const float ceilingDb = test::getParam (host.p, "LIMIT_CEIL");
        if (! on || ceilingDb != lastCeiling || on != lastOn)
            steadyLimiterSamples = 0;
        lastCeiling = ceilingDb;
        lastOn = on;

        host.p.processBlock (buffer, midi);

        const int outChannels = host.p.getMainBusNumOutputChannels();
        for (int ch = 0; ch < outChannels; ++ch)
        {
            const float* data = buffer.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (std::isfinite (data[i])) << "block " << block << " ch " << ch << " sample " << i;
        }
        for (const auto* meter : { &host.p.fetGrMeter, &host.p.optoGrMeter, &host.p.limiterGrMeter })
        {
            const float value = meter->load();
            ASSERT_TRUE (std::isfinite (value)) << block;
            ASSERT_LE (value, 0.0f) << block;
        }

        // Once the limiter has held one ceiling for longer than the ceiling's glide, its
        // lookahead and its delay, no detected peak may pass it by more than 0.1 dB.
        const int settle = 2 * (int) std::lround (0.001 * host.rate) + 40
                           + dsp::rampLength (dsp::ParameterRamp::kSeconds, host.rate);
        // The counter excludes the present block, so the whole block lies past the settling time.
        // At 48 kHz that is 2 × 48 + 40 = 136 samples plus the ceiling's ramp.
        if (on && steadyLimiterSamples > settle && n > 64)
        {
            // A ceiling of -3 dB gives 10^(-2.9 / 20) = 0.716.
            const double limit = std::pow (10.0, (ceilingDb + 0.1) / 20.0);
            for (int ch = 0; ch < outChannels; ++ch)
            {
                const std::vector<float> out (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
                // The edges of a block lack the neighbours the interpolation needs.
                ASSERT_LE (test::limiterDetectedPeak (out, 0, (size_t) n), limit) << "block " << block;
                ++ceilingChecks;
            }
        }
        steadyLimiterSamples += n;
    }
    // Guards against a walk in which the ceiling was never checked, which would otherwise pass.
    EXPECT_GT (ceilingChecks, 0u);
}
