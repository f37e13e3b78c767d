/*
 * Renders impulses, tones and non-finite samples through a whole DualCompProcessor and checks what
 * comes out, along with what the processor reports about itself. The rendering tests set
 * parameters, call test::prepare, render with test::process and then compare output with input.
 * Since the output lags by getLatencySamples(), comparisons by position shift by that amount.
 * Parameter changes during playback are made in the callback given to test::process, which
 * receives a block's start sample. EngineProbe reads engine state that the audio alone cannot
 * show.
 */
#include <gtest/gtest.h>

#include "support/EngineProbe.h"
#include "support/Render.h"
#include "support/Spectrum.h"

namespace
{
// Sample index of the largest magnitude.
size_t peakIndex (const test::Signal& s)
{
    // The strict comparison below keeps the first of several equal peaks, and an empty or silent
    // signal gives 0.
    size_t best = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (std::abs (s[i]) > std::abs (s[best]))
            best = i;
    return best;
}

// RMS of out[i] − in[i − delay] over a window, relative to the input's RMS.
double alignmentErrorDb (const test::Signal& in, const test::Signal& out, int delay, size_t from, size_t to)
{
    double err = 0.0, ref = 0.0;
    // The caller keeps from at or above delay, because the unsigned subtraction below would wrap
    // otherwise, and to within both signals.
    for (size_t i = from; i < to; ++i)
    {
        const double d = out[i] - in[i - (size_t) delay];
        err += d * d;
        ref += (double) in[i - (size_t) delay] * in[i - (size_t) delay];
    }
    // Both sums are energies, hence the factor 10: -60 dB means an error RMS of a thousandth of
    // the input's. The floor keeps log10 away from zero on a perfect match, while ref needs a
    // window that holds signal.
    return 10.0 * std::log10 (std::max (err, 1e-30) / ref);
}
} // namespace

// The tuple holds the host rate and whether OS_RENDER is on.
class PipelineLatency : public ::testing::TestWithParam<std::tuple<double, bool>> {};

TEST_P (PipelineLatency, ReportedLatencyIsTheMeasuredDelayOfAnImpulse)
{
    const auto [rate, use4x] = GetParam();
    DualCompProcessor p;
    test::setParam (p, "OS_RENDER", use4x ? 1.0f : 0.0f);
    test::prepare (p, rate, 256);

    const int latency = p.getLatencySamples();
    // At 44100 Hz the middle term is lround (44.1) = 44, so 57 samples come on top of the
    // oversampling latency; at 48000 Hz it is 48, giving 61.
    EXPECT_EQ (latency, p.getOversamplingLatency() + (int) std::lround (0.001 * rate) + 13);

    auto impulse = test::constant (0.0f, 4096);
    impulse[1000] = 1.0f;
    const auto out = test::process (p, test::dual (impulse), 256);
    EXPECT_EQ ((int) peakIndex (out.left), 1000 + latency);
    EXPECT_NEAR (out.left[(size_t) (1000 + latency)], 1.0f, 0.05f);

    // Not just the peak: a tone comes out as the same tone, latency samples later.
    const auto tone = test::sine (997.0, rate, 8192, 0.5);
    // The same processor carries on from the impulse without a new prepare; the window below
    // starts 3000 samples in, well past that transition.
    const auto toneOut = test::process (p, test::dual (tone), 256);
    EXPECT_LT (alignmentErrorDb (tone, toneOut.left, latency, 3000, 8000), -60.0);
}

INSTANTIATE_TEST_SUITE_P (RatesAndFactors, PipelineLatency,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0), ::testing::Bool()));

TEST (Pipeline, SwitchingTheFactorKeepsLatencyAndAlignment)
{
    DualCompProcessor p;
    test::prepare (p, 48000.0, 128);
    const int latency = p.getLatencySamples();
    const auto tone = test::sine (440.0, 48000.0, 48000, 0.5);

    // Blocks start at multiples of 128, so the equality tests below each match exactly once, at
    // samples 12800 and 32000.
    const auto out = test::process (p, test::dual (tone), 128, nullptr, [&] (int start)
    {
        if (start == 128 * 100)
            test::setParam (p, "OS_RENDER", 1.0f);
        if (start == 128 * 250)
            test::setParam (p, "OS_RENDER", 0.0f);
    });

    // OS_RENDER is back at 0 by now, so this says nothing about 4x itself. The middle window below
    // covers that, by aligning the 4x stretch with the latency read at the start.
    EXPECT_EQ (p.getLatencySamples(), latency);
    EXPECT_FALSE (EngineProbe { p }.osMode4x());
    // Aligned before, between and after the switches (the switch itself resets the filters).
    EXPECT_LT (alignmentErrorDb (tone, out.left, latency, 2000, 12800), -60.0);
    EXPECT_LT (alignmentErrorDb (tone, out.left, latency, 128 * 100 + 1000, 128 * 250), -60.0);
    EXPECT_LT (alignmentErrorDb (tone, out.left, latency, 128 * 250 + 1000, 48000), -60.0);
}

// Changing the factor while a tone plays: the level holds (no dropout deeper than
// -6 dB in any millisecond) and nothing but the tone is heard (the energy between its
// harmonics stays 45 dB under it), in both directions and at any block size.
TEST (Pipeline, SwitchingTheFactorNeitherDropsOutNorClicks)
{
    for (double rate : { 48000.0, 96000.0 })
        for (bool to4x : { true, false })
            for (int blockSize : { 512, 37 })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, to " << (to4x ? "4x" : "2x") << ", block " << blockSize);
                DualCompProcessor p;
                // Starts at the opposite factor, so that the change made during the render is a
                // real one.
                test::setParam (p, "OS_RENDER", to4x ? 0.0f : 1.0f);
                test::prepare (p, rate, blockSize);
                const auto tone = test::sine (1000.0, rate, (int) (0.5 * rate), 0.5);
                const int switchAt = (int) (0.2 * rate);
                bool switched = false;
                const auto out = test::process (p, test::dual (tone), blockSize, nullptr, [&] (int start) {
                    // A block need not start exactly at switchAt: at 48 kHz that is 9600, but
                    // blocks of 37 first reach it at 9620 and blocks of 512 at 9728. The flag
                    // limits the change to one block.
                    if (! switched && start >= switchAt)
                    {
                        test::setParam (p, "OS_RENDER", to4x ? 1.0f : 0.0f);
                        switched = true;
                    }
                });
                EXPECT_EQ (EngineProbe { p }.osMode4x(), to4x);

                // The level, one period of the tone at a time, from well before to well after.
                const auto period = (size_t) (rate / 1000.0);
                // The reference level ends at 0.15 s, before the switch at 0.2 s, so a dropout
                // cannot lower it.
                const double steady = test::rms (out.left, (size_t) (0.1 * rate), (size_t) (0.15 * rate));
                double deepest = 0.0;
                // A whole period (48 samples at 48 kHz) gives a sine the same RMS at any phase, so
                // only level changes show. Quarter-period steps overlap the windows, so a short
                // dip is not split between two of them.
                for (size_t i = (size_t) (0.15 * rate); i + period < out.size(); i += period / 4)
                    deepest = std::min (deepest, test::toDb (test::rms (out.left, i, i + period) / steady));
                EXPECT_GT (deepest, -6.0);
                EXPECT_LT (test::worstBetweenHarmonicsDbc (out.left, (size_t) (0.15 * rate), out.size(), 1000.0, rate),
                           -45.0);
            }
}

TEST (Pipeline, InputGainIsAppliedAheadOfEverything)
{
    DualCompProcessor p;
    test::setParam (p, "INPUT", -12.0f);
    test::prepare (p, 48000.0, 512);
    const auto out = test::process (p, test::dual (test::sine (1000.0, 48000.0, 24000, 0.5)));
    // A sine of peak 0.5 has an RMS of 0.5 / sqrt (2), about 0.354. The first 4000 samples are
    // left out so that latency and start-up do not count.
    EXPECT_NEAR (test::toDb (test::rms (out.left, 4000) / (0.5 / std::sqrt (2.0))), -12.0, 0.05);
}

TEST (Pipeline, NonFiniteInputBecomesSilenceAndNeverPoisonsTheChain)
{
    DualCompProcessor p;
    test::prepare (p, 48000.0, 64);
    auto in = test::sine (1000.0, 48000.0, 4096, 0.5);
    // The three bad values fall in separate blocks of 64 (1, 3 and 4), with good audio between and
    // after them.
    in[100] = std::numeric_limits<float>::quiet_NaN();
    in[200] = std::numeric_limits<float>::infinity();
    in[300] = -std::numeric_limits<float>::infinity();
    const auto out = test::process (p, test::dual (in), 64);
    for (float v : out.left)
        ASSERT_TRUE (std::isfinite (v));
    // The undisturbed tone has an RMS near 0.354, so this rules out a chain that stays finite only
    // by falling silent.
    EXPECT_GT (test::rms (out.left, 3000), 0.3);

    // Exactly as if those samples had been silence.
    for (int i : { 100, 200, 300 })
        in[(size_t) i] = 0.0f;
    // A fresh processor is needed because p still holds state from the first render, and the
    // comparison below is exact.
    DualCompProcessor silenced;
    test::prepare (silenced, 48000.0, 64);
    EXPECT_EQ (test::process (silenced, test::dual (in), 64).left, out.left);
}

TEST (Pipeline, ABlockLargerThanAnnouncedIsProcessedWhole)
{
    DualCompProcessor p;
    test::prepare (p, 44100.0, 64);
    const int latency = p.getLatencySamples();
    auto impulse = test::constant (0.0f, 8192);
    impulse[3000] = 1.0f;
    // The impulse at 3000 lies inside the first 4096-sample block, far beyond the 64 samples
    // announced.
    const auto out = test::process (p, test::dual (impulse), 4096);
    EXPECT_EQ (EngineProbe { p }.preparedBlockSize(), 4096);
    EXPECT_EQ ((int) peakIndex (out.right), 3000 + latency);
}

TEST (Pipeline, MonoBusProcessesOneChannelWithAOneChannelLimiter)
{
    DualCompProcessor p;
    test::prepare (p, 48000.0, 256, false, true);
    EXPECT_EQ (p.getMainBusNumInputChannels(), 1);
    EXPECT_EQ (EngineProbe { p }.limiterChannels(), 1);
    auto impulse = test::constant (0.0f, 2048);
    impulse[500] = 1.0f;
    const auto out = test::process (p, test::dual (impulse), 256);
    EXPECT_EQ ((int) peakIndex (out.left), 500 + p.getLatencySamples());
}

TEST (Pipeline, LayoutRule)
{
    using Set = juce::AudioChannelSet;
    DualCompProcessor p;
    const auto layout = [] (Set in, Set out, Set key)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        // The key must be added after the main input, as JUCE takes the first input bus as the
        // main one.
        l.inputBuses.add (key);
        return l;
    };
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::disabled())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::mono(), Set::mono())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::stereo())));
    // Main input and output must match. The next two cases show that matching is not enough: 5.1
    // is refused, and so is a quadraphonic key on a stereo main bus.
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo(), Set::disabled())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1(), Set::disabled())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::quadraphonic())));
}

TEST (Pipeline, SidechainFlagAndKeyChannelsFollowTheBus)
{
    DualCompProcessor p;
    test::prepare (p, 48000.0, 128);
    EngineProbe probe { p };
    const auto tone = test::dual (test::sine (100.0, 48000.0, 512));
    test::process (p, tone, 128);
    EXPECT_FALSE (p.sidechainConnected.load());
    EXPECT_EQ (probe.keyChannelCount(), 0);

    // Preparing the same processor again with the key bus on shows that both values follow the bus
    // and are not fixed by the first prepare.
    test::prepare (p, 48000.0, 128, true);
    test::process (p, tone, 128, &tone);
    EXPECT_TRUE (p.sidechainConnected.load());
    EXPECT_EQ (probe.keyChannelCount(), 2);
}

TEST (Pipeline, ReportsNoTailOneProgramAndNoMidi)
{
    // Nothing is prepared here, so these answers must hold before playback is set up.
    DualCompProcessor p;
    EXPECT_EQ (p.getName(), "Halcyra");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_FALSE (p.acceptsMidi() || p.producesMidi() || p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
}
