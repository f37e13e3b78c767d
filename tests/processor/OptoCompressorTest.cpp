#include <gtest/gtest.h>

#include <iostream>

#include "processor/CompressorTestKit.h"

using namespace comp;
using test::setParam;

namespace
{
// The whole processor with only the opto in circuit, for its sound through the pipeline.
struct OptoProcessorRig : comp::StageRig
{
    explicit OptoProcessorRig (const std::function<void (DualCompProcessor&)>& configure = {}, bool withKey = false)
        : StageRig (kOptoStage, configure, withKey) {}
};

// Paired with s, the result gives a signal with no mid: (s − s) / 2 = 0, while the side is s
// itself.
test::Signal negate (const test::Signal& s)
{
    test::Signal out (s.size());
    std::transform (s.begin(), s.end(), out.begin(), [] (float x) { return -x; });
    return out;
}
} // namespace

// Through the whole processor: peak reduction 100 on a full-scale tone.
TEST (OptoCompressor, FullPeakReductionOnAFullScaleToneReachesAbout26Db)
{
    OptoProcessorRig rig ([] (DualCompProcessor& p) { setParam (p, ParamID::OPTO_PEAK, 100.0f); });
    const int n = (int) kHostRate / 2;
    const auto in = test::dual (test::sine (1000.0, kHostRate, n, 1.0));
    std::vector<float> meters;
    const auto out = test::process (rig.p, in, kHostBlock, nullptr, [&] (int start) {
        if (start > 0)
            meters.push_back (rig.meter());
    });

    const size_t lat = (size_t) rig.p.getLatencySamples();
    const double outputDb =
        test::toDb (test::toneAmplitude (out.left, 1000.0, kHostRate, lat + (size_t) n / 2, (size_t) n)
                    / test::toneAmplitude (in.left, 1000.0, kHostRate, (size_t) n / 2, (size_t) n - lat));
    std::cout << "[ measured ] meter after 32 ms " << meters[2] << ", after 53 ms " << meters[4] << ", settled "
              << rig.meter() << " dB, output " << outputDb << " dB\n";

    EXPECT_LT (meters[2], -20.0f);                // 3 blocks: 32 ms
    EXPECT_NEAR (meters[4], rig.meter(), 1.0f);   // 5 blocks: 53 ms
    EXPECT_NEAR (rig.meter(), -26.0f, 1.0f);
    EXPECT_NEAR (outputDb, -26.0, 1.5);
}

TEST (OptoCompressor, NoPeakReductionLeavesOrdinaryMaterialAlone)
{
    // Peak reduction and make-up both default to 0, so nothing needs configuring.
    OptoRig rig;
    // A fixed seed repeats the same noise on each run, so a failure can be reproduced.
    juce::Random random (3);
    test::Signal noise (48000);
    for (auto& x : noise)
        x = 0.95f * (2.0f * random.nextFloat() - 1.0f);
    const auto in = test::stereo (noise, test::sine (440.0, kRate, 48000, 0.99));
    const auto out = rig.call (in);
    // Equality to the bit means the gain must be exactly 1; even a rounding step on the way
    // through would fail here.
    EXPECT_EQ (out.left, in.left);
    EXPECT_EQ (out.right, in.right);
    EXPECT_EQ (rig.meter(), 0.0f);
}

// With nothing to compress, the cell gain is the make-up alone, and the Mid and Side
// modes put it on their own component only.
TEST (OptoCompressor, MakeUpActsOnTheCompressedComponentOnly)
{
    const float boost = dsp::dbToGain (12.0f);
    struct Case
    {
        int mode;
        float midGain, sideGain;
    };
    const Case cases[] { { 0, boost, boost }, { 1, boost, boost }, { 2, boost, 1.0f }, { 3, 1.0f, boost } };

    const auto s = test::sine (500.0, kRate, 9600, 0.5);
    for (const auto& c : cases)
    {
        for (bool side : { false, true })
        {
            OptoRig rig ([&] (OptoStage::Controls& k) {
                k.makeupDb = 12.0f;
                k.stereo = (float) c.mode;
            });
            const auto in = side ? test::stereo (s, negate (s)) : test::dual (s);
            const auto out = rig.call (in);
            const float expected = side ? c.sideGain : c.midGain;
            SCOPED_TRACE (testing::Message() << "mode " << c.mode << (side ? " side" : " mid"));
            for (size_t i = 0; i < s.size(); i += 5)
            {
                ASSERT_NEAR (out.left[i], in.left[i] * expected, 2e-6f * expected) << i;
                ASSERT_NEAR (out.right[i], in.right[i] * expected, 2e-6f * expected) << i;
            }
        }
    }
}

TEST (OptoCompressor, MonoBufferRunsModeZero)
{
    auto full = [] (OptoStage::Controls& c) { c.peakReduction = 100.0f; };
    const auto in = test::dual (test::sine (1000.0, kRate, 9600, 0.8));
    OptoRig reference (full);
    const auto linked = reference.call (in, 1);
    ASSERT_LT (reference.meter(), -15.0f);

    for (int mode = 1; mode <= 3; ++mode)
    {
        OptoRig rig ([&] (OptoStage::Controls& c) {
            full (c);
            c.stereo = (float) mode;
        });
        EXPECT_EQ (rig.call (in, 1).left, linked.left) << "mode " << mode;
    }
}

// The key drives the cells; the listen switch plays the filtered key at its own level.
TEST (OptoCompressor, ExternalKeyDrivesTheCellsAndListenPlaysIt)
{
    const int n = 9600;
    const auto keyL = test::sine (1000.0, kRate, n, 1.0);
    const auto keyR = test::sine (90.0, kRate, n, 0.7);
    const auto quiet = test::dual (test::sine (300.0, kRate, n, 0.05));

    OptoRig keyed ([] (OptoStage::Controls& c) {
        c.peakReduction = 100.0f;
        c.externalKey = true;
    });
    keyed.setKey (keyL.data(), keyR.data(), 2);
    const auto out = keyed.call (quiet, 2, n);
    EXPECT_LT (gainDb (out.left, quiet.left, n / 2), -20.0);
    EXPECT_LT (keyed.meter(), -20.0f);

    OptoRig listening ([] (OptoStage::Controls& c) {
        c.bypassed = true;
        c.listen = true;
        c.externalKey = true;
        c.stereo = 1.0f;
        c.sidechainHz = 250.0f;
    });
    listening.setKey (keyL.data(), keyR.data(), 2);
    const auto heard = listening.call (quiet, 2, n);
    dsp::Biquad f0, f1;
    f0.setHighPass (250.0f, kRate, stages::kSidechainQ);
    f1.setHighPass (250.0f, kRate, stages::kSidechainQ);
    for (int i = 0; i < n; ++i)
    {
        const float mid = (keyL[(size_t) i] + keyR[(size_t) i]) / 2.0f;
        const float side = (keyL[(size_t) i] - keyR[(size_t) i]) / 2.0f;
        const float e0 = (float) f0.process (mid), e1 = (float) f1.process (side);
        ASSERT_EQ (heard.left[(size_t) i], e0 + e1) << i;
        ASSERT_EQ (heard.right[(size_t) i], e0 - e1) << i;
    }
    EXPECT_EQ (listening.meter(), 0.0f);
}

TEST (OptoCompressor, IdleCellKeepsItsStateInMidAndSideModes)
{
    OptoRig rig ([] (OptoStage::Controls& c) { c.peakReduction = 100.0f; });
    const auto s = test::sine (1000.0, kRate, 4800, 0.9);
    rig.call (test::stereo (s, test::Signal (s.size(), 0.0f))); // linked: cell 0 works
    const auto cell0 = rig.stage.cells[0];
    ASSERT_LT (cell0.gainReductionDb, -10.0f);

    rig.controls.stereo = 3.0f; // side only: cell 0 rests
    rig.call (test::stereo (s, negate (s)));
    EXPECT_EQ (rig.stage.cells[0].gainReductionDb, cell0.gainReductionDb);
    EXPECT_EQ (rig.stage.cells[0].level, cell0.level);
    EXPECT_LT (rig.stage.cells[1].gainReductionDb, -10.0f);
}
