#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <random>

#include "processor/CompressorTestKit.h"
#include "support/DispatchTargets.h"
#include "support/PlainFetDetector.h"

using namespace comp;
using test::setParam;

namespace
{
// The whole processor with only the FET in circuit, for what the pipeline adds.
struct FetProcessorRig : comp::StageRig
{
    explicit FetProcessorRig (const std::function<void (DualCompProcessor&)>& configure = {}, bool withKey = false)
        : StageRig (kFetStage, configure, withKey) {}
};

// Peak of a signal once it has been through the 2x oversampler the pipeline uses.
double oversampledPeak (const test::Signal& s, size_t from)
{
    // One channel and one doubling stage, so the factor is 2^1 = 2. The steep half-band filter
    // rings at sharp edges, and that ringing is the overshoot the hard square's expected figure
    // has to include.
    juce::dsp::Oversampling<float> os (1, 1, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
    os.initProcessing (s.size());
    // The audio block needs writable samples and s is const, hence the copy.
    test::Signal copy = s;
    float* channels[1] { copy.data() };
    juce::dsp::AudioBlock<float> block (channels, 1, copy.size());
    auto up = os.processSamplesUp (block);
    double m = 0.0;
    // from counts input samples, and after doubling the same instant sits at twice the index:
    // 24000 becomes 48000. Starting there keeps the filter's onset out of the peak.
    for (size_t i = 2 * from; i < up.getNumSamples(); ++i)
        m = std::max (m, (double) std::abs (up.getSample (0, (int) i)));
    return m;
}
} // namespace

// At 4:1 a full-scale level 10 dB over the threshold asks for 7.5 dB of reduction. A hard
// square overshoots once oversampled, so its figure follows from the oversampled peak.
TEST (FetCompressor, SquareAt4To1SettlesOnThreeQuartersOfTheExcess)
{
    const int n = (int) kHostRate; // 1 s
    struct Case
    {
        const char* name;
        test::Signal signal;
    };
    const Case cases[] { { "rounded square", roundedSquare (1000.0, kHostRate, n) },
                         { "hard square", hardSquare (24, n) } };

    for (const auto& c : cases)
    {
        FetProcessorRig rig;
        const auto in = test::dual (c.signal);
        const auto out = test::process (rig.p, in, kHostBlock);

        const double peak = oversampledPeak (c.signal, (size_t) n / 2);
        const double expectedDb = -0.75 * (test::toDb (std::max (peak, 1.0)) + 10.0);
        const size_t lat = (size_t) rig.p.getLatencySamples();
        test::Signal inAligned (c.signal.begin(), c.signal.end() - (long) lat);
        test::Signal outAligned (out.left.begin() + (long) lat, out.left.end());
        const double outputDb = gainDb (outAligned, inAligned, (size_t) n / 2);

        std::cout << "[ measured ] " << c.name << ": oversampled peak " << peak << ", meter " << rig.meter()
                  << " dB, output " << outputDb << " dB, expected " << expectedDb << " dB\n";

        SCOPED_TRACE (c.name);
        EXPECT_NEAR (rig.meter(), expectedDb, 0.35);
        EXPECT_NEAR (outputDb, expectedDb, 0.5);
    }
}

TEST (FetCompressor, SignalsUnderTheThresholdOnlySeeTheWetGain)
{
    struct Case
    {
        float inputDb, outputDb, hpf;
        double frequency, amplitude;
    };
    const Case cases[] {
        { 0.0f, 0.0f, 20.0f, 1000.0, 0.30 },    // −10.5 dBFS
        { 12.0f, -6.0f, 20.0f, 1000.0, 0.075 }, // driven to −10.5 dBFS
        { -12.0f, 6.0f, 20.0f, 1000.0, 1.1 },
        { 0.0f, 0.0f, 500.0f, 50.0, 0.9 },      // loud, but the sidechain filter takes it out
    };

    for (const auto& c : cases)
    {
        FetRig rig ([&] (FetStage::Controls& k) {
            k.inputDb = c.inputDb;
            k.outputDb = c.outputDb;
            k.sidechainHz = c.hpf;
        });
        const auto in = test::dual (test::sine (c.frequency, kRate, 48000, c.amplitude));
        const auto out = rig.call (in);
        const float wet = dsp::dbToGain (c.outputDb) * dsp::dbToGain (c.inputDb);

        SCOPED_TRACE (testing::Message() << "input " << c.inputDb << " hpf " << c.hpf);
        for (size_t i = 0; i < in.size(); i += 7)
            ASSERT_NEAR (out.left[i], in.left[i] * wet, 1e-6 * wet) << i;
        EXPECT_EQ (rig.meter(), 0.0f);
        EXPECT_EQ (rig.stage.fetGainDb[0], 0.0f);
    }
}

// Ten more dB into the detector deepen the reduction by ten times the slope; the hard
// square's exact shape cancels out. 20 dB over the threshold gives 20 × slope.
TEST (FetCompressor, RatioSetsTheSlope)
{
    const float slopes[] { 0.75f, 0.875f, 11.0f / 12.0f, 0.95f, 0.99f };
    for (int ratio = 0; ratio < 5; ++ratio)
    {
        float meterAt[2] {};
        for (int k = 0; k < 2; ++k)
        {
            FetRig rig ([&] (FetStage::Controls& c) {
                c.ratio = (float) ratio;
                c.attack = 7.0f;
                c.release = 1.0f;
                c.inputDb = k == 0 ? 10.0f : 20.0f;
            });
            rig.call (test::dual (hardSquare (12, 48000)));
            meterAt[k] = rig.meter();
        }
        SCOPED_TRACE (testing::Message() << "ratio index " << ratio);
        EXPECT_NEAR ((meterAt[0] - meterAt[1]) / 10.0f, slopes[ratio], 0.005f);
        EXPECT_NEAR (meterAt[0], -20.0f * slopes[ratio], 0.3f);
    }
}

// "Mid" leaves the side alone and "Side" the mid, whatever the gains and the ratio.
TEST (FetCompressor, MidAndSideModesPassTheOtherComponentAtUnity)
{
    struct Case
    {
        int mode;
        float inputDb, outputDb;
        int ratio;
    };
    const Case cases[] { { 2, 24.0f, 24.0f, 4 }, { 2, -24.0f, -24.0f, 0 }, { 2, 12.0f, -6.0f, 2 },
                         { 3, 24.0f, 24.0f, 4 }, { 3, -24.0f, 12.0f, 1 } };

    for (const auto& c : cases)
    {
        auto configure = [&] (FetStage::Controls& k) {
            k.stereo = (float) c.mode;
            k.inputDb = c.inputDb;
            k.outputDb = c.outputDb;
            k.ratio = (float) c.ratio;
        };
        const auto s = test::sine (700.0, kRate, 9600, 0.9);
        test::Signal negated (s.size());
        std::transform (s.begin(), s.end(), negated.begin(), [] (float x) { return -x; });
        const auto untouched = c.mode == 2 ? test::stereo (s, negated) : test::dual (s);
        const auto worked = c.mode == 2 ? test::dual (s) : test::stereo (s, negated);

        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " input " << c.inputDb);
        FetRig passRig (configure);
        const auto passed = passRig.call (untouched);
        for (size_t i = 0; i < s.size(); ++i)
        {
            ASSERT_NEAR (passed.left[i], untouched.left[i], 1e-6f) << i;
            ASSERT_NEAR (passed.right[i], untouched.right[i], 1e-6f) << i;
        }

        FetRig workRig (configure);
        const auto processed = workRig.call (worked);
        EXPECT_GT (std::abs (gainDb (processed.left, worked.left, 4800)), 1.0);

        // The unused detector is held open: charged in M/S first, it is back at 0.
        FetRig heldRig ([&] (FetStage::Controls& k) {
            configure (k);
            k.inputDb = 24.0f;
        });
        heldRig.controls.stereo = 1.0f;
        heldRig.call (test::stereo (s, test::Signal (s.size(), 0.0f)));
        const int unused = c.mode == 2 ? 1 : 0;
        ASSERT_LT (heldRig.stage.fetGainDb[(size_t) unused], -1.0f);
        heldRig.controls.stereo = (float) c.mode;
        heldRig.call (worked, 2, 100);
        EXPECT_EQ (heldRig.stage.fetGainDb[(size_t) unused], 0.0f);
    }
}

TEST (FetCompressor, MonoBufferRunsLinkedWhateverTheMode)
{
    const auto in = test::dual (test::sine (1000.0, kRate, 9600, 1.0));
    FetRig reference;
    const auto linked = reference.call (in, 1);
    ASSERT_LT (reference.meter(), -5.0f);

    for (int mode = 1; mode <= 3; ++mode)
    {
        FetRig rig ([&] (FetStage::Controls& c) { c.stereo = (float) mode; });
        const auto out = rig.call (in, 1);
        EXPECT_EQ (out.left, linked.left) << "mode " << mode;
        EXPECT_EQ (rig.meter(), reference.meter());
    }
}

TEST (FetCompressor, KeySources)
{
    const int n = 9600;
    const auto loud = test::sine (1000.0, kRate, n, 1.0);
    const auto quiet = test::sine (300.0, kRate, n, 0.05);

    // External key switched on with nothing connected: the stage keys from its input.
    {
        FetRig own;
        own.call (test::dual (loud));
        FetRig ext ([] (FetStage::Controls& c) { c.externalKey = true; });
        ext.call (test::dual (loud));
        EXPECT_LT (own.meter(), -5.0f);
        EXPECT_EQ (ext.meter(), own.meter());
    }

    // A one-channel key feeds both detector inputs: in M/S it is all mid, no side.
    {
        FetRig rig ([] (FetStage::Controls& c) {
            c.externalKey = true;
            c.stereo = 1.0f;
        });
        rig.setKey (loud.data(), nullptr, 1);
        const auto in = test::stereo (quiet, test::Signal ((size_t) n, 0.0f)); // mid and side alike
        const auto out = rig.call (in, 2, n);
        EXPECT_LT (rig.stage.fetGainDb[0], -5.0f);
        EXPECT_EQ (rig.stage.fetGainDb[1], 0.0f);
        // Side gain 1, mid gain G < 1: the right channel picks up side − mid.
        EXPECT_GT (test::rms (out.right, n / 2), 0.1 * test::rms (quiet, n / 2));
    }

    // The same key on one channel of a stereo key is seen as left only: mid and side both move.
    {
        FetRig rig ([] (FetStage::Controls& c) {
            c.externalKey = true;
            c.stereo = 1.0f;
        });
        const test::Signal silence ((size_t) n, 0.0f);
        rig.setKey (loud.data(), silence.data(), 2);
        rig.call (test::dual (quiet), 2, n);
        EXPECT_LT (rig.stage.fetGainDb[0], -1.0f);
        EXPECT_LT (rig.stage.fetGainDb[1], -1.0f);
    }
}

// Listen (also while bypassed) outputs the filtered detector signal with the input gain
// taken back out, decoded to left/right in each mode; the meter reads 0.
TEST (FetCompressor, ListenOutputsTheFilteredKey)
{
    const int n = 4800;
    const auto keyL = test::sine (150.0, kRate, n, 0.8);
    const auto keyR = test::sine (2300.0, kRate, n, 0.5, 1.0);
    const float inputDb = 12.0f;
    const float hpf = 200.0f;

    for (int mode = 0; mode < 4; ++mode)
    {
        FetRig rig ([&] (FetStage::Controls& c) {
            c.bypassed = true;
            c.listen = true;
            c.externalKey = true;
            c.stereo = (float) mode;
            c.inputDb = inputDb;
            c.sidechainHz = hpf;
        });
        rig.setKey (keyL.data(), keyR.data(), 2);
        const auto out = rig.call (test::dual (test::sine (1000.0, kRate, n, 0.3)), 2, n);

        const float t = dsp::dbToGain (inputDb);
        dsp::Biquad f0, f1;
        f0.setHighPass (hpf, kRate, stages::kSidechainQ);
        f1.setHighPass (hpf, kRate, stages::kSidechainQ);
        SCOPED_TRACE (testing::Message() << "mode " << mode);
        for (int i = 0; i < n; ++i)
        {
            float d0 = t * keyL[(size_t) i], d1 = t * keyR[(size_t) i];
            if (mode != 0)
                std::tie (d0, d1) = std::make_pair ((d0 + d1) / 2.0f, (d0 - d1) / 2.0f);
            const float e0 = (float) f0.process (d0), e1 = (float) f1.process (d1);
            const float l = mode == 0 ? e0 : mode == 1 ? e0 + e1 : mode == 2 ? e0 : e1;
            const float r = mode == 0 ? e1 : mode == 1 ? e0 - e1 : mode == 2 ? e0 : e1;
            ASSERT_FLOAT_EQ (out.left[(size_t) i], l / t) << i;
            ASSERT_FLOAT_EQ (out.right[(size_t) i], r / t) << i;
        }
        EXPECT_EQ (rig.meter(), 0.0f);
    }
}

TEST (FetCompressor, SidechainFiltersStartAgainAtANewRate)
{
    FetProcessorRig rig ([] (DualCompProcessor& p) { setParam (p, ParamID::FET_SC_HPF, 300.0f); });
    rig.call (test::dual (test::sine (1000.0, kRate, 2000, 1.0)));
    auto& filters = rig.probe.fet().sidechainFilters;
    ASSERT_NE (filters[0].s1, 0.0);
    ASSERT_LT (rig.probe.fet().fetGainDb[0], -1.0f);

    setParam (rig.p, ParamID::OS_RENDER, 1.0f);
    rig.p.prepareToPlay (kHostRate, kHostBlock);
    EXPECT_EQ (filters[0].s1, 0.0);
    EXPECT_EQ (filters[1].s2, 0.0);
    EXPECT_EQ (rig.probe.fet().fetGainDb[0], 0.0f);
    EXPECT_EQ (rig.probe.opto().sidechainFilters[0].s1, 0.0);

    // The next call designs for the 4x rate.
    rig.call (test::dual (test::sine (1000.0, 4 * kHostRate, 256, 1.0)));
    EXPECT_EQ (filters[0].designedRate, 4 * kHostRate);
}

// Through the pipeline with a stereo key bus: the key, not the programme, sets the reduction.
TEST (FetCompressor, ExternalKeyThroughThePipeline)
{
    const int n = (int) kHostRate / 4;
    const auto quiet = test::dual (test::sine (300.0, kHostRate, n, 0.05));
    const auto key = test::dual (test::sine (1000.0, kHostRate, n, 1.0));

    auto run = [&] (bool extOn) {
        FetProcessorRig rig ([&] (DualCompProcessor& p) { setParam (p, ParamID::FET_SC_EXT, extOn ? 1.0f : 0.0f); }, true);
        const auto out = test::process (rig.p, quiet, kHostBlock, &key);
        const size_t lat = (size_t) rig.p.getLatencySamples();
        return std::make_pair (rig.meter(), test::toDb (test::toneAmplitude (out.left, 300.0, kHostRate, lat + (size_t) n / 2)
                                                       / test::toneAmplitude (quiet.left, 300.0, kHostRate, (size_t) n / 2)));
    };
    const auto [keyedMeter, keyedDb] = run (true);
    const auto [ownMeter, ownDb] = run (false);
    EXPECT_LT (keyedMeter, -6.0f);
    EXPECT_NEAR (keyedDb, keyedMeter, 1.0);
    EXPECT_EQ (ownMeter, 0.0f);
    EXPECT_NEAR (ownDb, 0.0, 0.05);
}

// The sidechain section is a Butterworth high-pass: −3 dB at its cutoff, 12 dB per octave
// below, flat well above.
TEST (FetSidechainFilter, IsAButterworthHighPass)
{
    struct Case
    {
        double frequency, expectedDb, tolerance;
    };
    const float cutoff = 200.0f;
    // The expected values follow 1 / √(1 + (cutoff / f)⁴). At 50 Hz that is 1 / √257, or −24.1 dB;
    // at 20 Hz a ratio of 10 gives −40 dB.
    const Case cases[] { { 200.0, -3.01, 0.05 }, { 20.0, -40.0, 0.1 }, { 50.0, -24.1, 0.1 }, { 5000.0, 0.0, 0.01 } };
    for (const auto& c : cases)
    {
        // A new filter for each frequency, so no state carries over; measuring from the middle
        // then skips the filter's own onset.
        dsp::Biquad f;
        f.setHighPass (cutoff, kRate, stages::kSidechainQ);
        const auto in = test::sine (c.frequency, kRate, (int) kRate);
        test::Signal out (in.size());
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = (float) f.process (in[i]);
        const size_t from = in.size() / 2;
        EXPECT_NEAR (test::toDb (test::toneAmplitude (out, c.frequency, kRate, from)
                                 / test::toneAmplitude (in, c.frequency, kRate, from)),
                     c.expectedDb, c.tolerance)
            << c.frequency << " Hz";
    }
}

// The block form replaces the C library's log and exp with vector ones and nothing else.
// On noise bursts from -60 to +30 dBFS (the input control's 24 dB on a hot signal) and
// silences, at the fastest and slowest settings, in chunks of any length, on every
// instruction set, every gain stays within 1e-6 relative (-120 dB) of the per-sample
// form's (5.5e-7 measured).
TEST (FetDetector, BlockFormFollowsThePerSampleFormWithin1e6Relative)
{
    test::forEachDispatchTarget ([] {
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const int total = (int) (2.0 * kRate);
    std::vector<float> magnitudes ((size_t) total);
    for (int i = 0; i < total; ++i)
    {
        const double t = (double) i / kRate;
        const double db = std::fmod (t, 0.5) < 0.4 ? -60.0 + 90.0 * std::fmod (t * 3.1, 1.0) : -200.0;
        magnitudes[(size_t) i] = (float) std::pow (10.0, db / 20.0) * std::abs (noise (random));
    }

    struct Case
    {
        float ratio, attack, release;
    };
    for (const auto& c : { Case { 0.0f, 1.0f, 1.0f }, Case { 4.0f, 7.0f, 7.0f }, Case { 2.0f, 4.0f, 1.0f } })
    {
        SCOPED_TRACE (testing::Message() << "ratio " << c.ratio << " attack " << c.attack);
        const float slope = fet::ratioSlope (c.ratio);
        const float attack = (float) dsp::onePoleCoeff (fet::attackSeconds (c.attack), kRate);
        const float release = (float) dsp::onePoleCoeff (fet::releaseSeconds (c.release), kRate);
        float plainDb = 0.0f, blockDb = 0.0f;
        std::vector<float> gains ((size_t) total);
        const int chunks[] { 1, 7, 256, 100, 33 };
        float worst = 0.0f, deepest = 0.0f;
        for (int start = 0, k = 0; start < total; ++k)
        {
            const int n = std::min (chunks[k % 5], total - start);
            deepest = std::min (deepest, fet::detectorBlock (blockDb, magnitudes.data() + start, gains.data() + start,
                                                             n, slope, attack, release));
            for (int i = start; i < start + n; ++i)
            {
                plainDb = fet::detectorStep (plainDb, magnitudes[(size_t) i], slope, attack, release);
                const float want = dsp::dbToGain (plainDb);
                worst = std::max (worst, std::abs (gains[(size_t) i] - want) / want);
            }
            start += n;
        }
        std::cout << "[ measured ] worst relative gain difference " << worst << ", deepest " << deepest << " dB\n";
        EXPECT_LT (deepest, -25.0f); // the material drives the detector hard
        EXPECT_LE (worst, 1e-6f);
    }
    });
}

// The gain computer chooses its target without a branch; on levels around the threshold
// (either side of it, on it, far under it), held states above and below the target and
// every ratio, it keeps the plain conditional form's bits.
TEST (FetDetector, GainComputerKeepsThePlainFormsBits)
{
    const float attack = (float) dsp::onePoleCoeff (fet::attackSeconds (7.0f), kRate);
    const float release = (float) dsp::onePoleCoeff (fet::releaseSeconds (1.0f), kRate);
    for (const float ratio : { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f })
    {
        const float slope = fet::ratioSlope (ratio);
        for (const float stateDb : { 0.0f, -0.0f, -3.7f, -24.0f })
            for (float levelDb = -40.0f; levelDb <= 30.0f; levelDb += 0.37f)
                for (const float level : { levelDb, fet::kThresholdDb, std::nextafter (fet::kThresholdDb, 0.0f) })
                {
                    const float got = fet::smoothedGainDb (stateDb, level, slope, attack, release);
                    const float want = test::plainSmoothedGainDb (stateDb, level, slope, attack, release);
                    ASSERT_EQ (0, std::memcmp (&got, &want, sizeof (float))) << level << " dB from " << stateDb;
                }
    }
}
