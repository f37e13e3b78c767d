/*
 * Feeds a steady tone and a chosen stage gain to the output section and checks how its level match
 * learns, holds, restarts and fades. The fixture turns VOL_MATCH on and prepares the processor;
 * the driver then runs 1024-sample blocks, and the tests read the match state through the probe.
 * Learning counts a three-second window down in samples, so expected values depend on block size
 * and oversampled rate. The last test checks which parameters feed the fingerprint.
 */
#include "support/OutputSectionDriver.h"

#include <gtest/gtest.h>

namespace
{
// 10^(6/20), so a full match settles near 1 / 1.9953 = 0.501, about -6 dB.
constexpr float kSixDb = 1.9952623f;
constexpr float kTone = 0.25f;

// 48 kHz host, 2x: the match runs at 96 kHz on blocks of 1024.
struct VolumeMatch : ::testing::Test
{
    // Declared before the driver, which is built from it and has to be destroyed first.
    DualCompProcessor p;
    test::OutputSectionDriver driver { p, 1024 };
    OutputSection& state() { return driver.probe.output(); }

    void SetUp() override
    {
        test::setParam (p, ParamID::VOL_MATCH, 1.0f);
        test::prepare (p, 48000.0, 512);
    }

    // Learn a +6 dB chain until learning has ended.
    void learnSixDb() { driver.run (3.5, kTone, kSixDb); }
};
} // namespace

TEST_F (VolumeMatch, BringsASixDbStageBackToTheInputLevelWithinThreeSeconds)
{
    driver.run (0.1, kTone, kSixDb);
    EXPECT_GT (driver.levelDb (kTone), 4.0); // still mostly unmatched

    driver.run (2.9, kTone, kSixDb);
    EXPECT_NEAR (driver.levelDb (kTone), 0.0, 0.15);

    // The window is 288000 samples, or 281.25 blocks, so the extra half second makes sure the
    // partly needed last block has run. The count can then pass zero, hence LE below.
    driver.run (0.5, kTone, kSixDb);
    EXPECT_LE (state().matchLearnLeft, 0.0f);
    EXPECT_NEAR (test::toDb (state().matchGain), -6.02, 0.1);

    // Holding: a quieter or louder input keeps the learnt gain.
    const float learnt = state().matchGain;
    driver.run (2.0, kTone * 0.3f, kSixDb);
    driver.run (1.0, kTone * 3.0f, kSixDb);
    EXPECT_EQ (state().matchGain, learnt);
    EXPECT_NEAR (driver.levelDb (kTone * 3.0f), 0.0, 0.15);
}

TEST_F (VolumeMatch, OnlySoundParametersRestartLearning)
{
    struct Case
    {
        const char* id;
        float value;
        bool restarts;
    };
    // OS_RENDER counts as no restart here because the driver runs the output section alone; the
    // relearning at a new rate is checked through test::process further down.
    for (const auto& c : { Case { ParamID::OUTPUT, 3.0f, false }, Case { ParamID::LIMIT_ON, 1.0f, false },
                           Case { ParamID::LIMIT_CEIL, -3.0f, false }, Case { ParamID::OS_RENDER, 1.0f, false },
                           Case { ParamID::DRIVE, 40.0f, true }, Case { ParamID::MIX, 80.0f, true },
                           Case { ParamID::OPTO_MODE, 1.0f, true }, Case { ParamID::ROUTING_STATE, 0.0f, true },
                           Case { ParamID::OPTO_STEREO, 2.0f, true } })
    {
        SCOPED_TRACE (c.id);
        learnSixDb();
        const float learnt = state().matchGain;
        const float before = test::getParam (p, c.id);

        test::setParam (p, c.id, c.value);
        driver.block (kTone, kSixDb);
        if (c.restarts)
        {
            // Learning on from the current gain, not from unity.
            EXPECT_FLOAT_EQ (state().matchLearnLeft, 3.0f * 96000.0f - 1024.0f);
            // The learnt gain is about 0.5, so this tolerance would catch a restart from 1.0.
            EXPECT_NEAR (state().matchGain, learnt, 0.02f);
        }
        else
        {
            EXPECT_LE (state().matchLearnLeft, 0.0f);
            EXPECT_EQ (state().matchGain, learnt);
        }
        // For a restarting control, putting the value back is a change too, so the next learnSixDb
        // has to run the whole window again.
        test::setParam (p, c.id, before);
        driver.block (kTone, kSixDb);
    }
}

TEST_F (VolumeMatch, NearSilenceAndDipBlocksTeachNothing)
{
    // About -76 dB: below the floor at every block.
    driver.run (3.5, 0.0002f, kSixDb);
    EXPECT_EQ (state().matchGain, 1.0f);
    // Silent blocks must not use up the window, or a track with a quiet start would end learning
    // with nothing learnt.
    EXPECT_FLOAT_EQ (state().matchLearnLeft, 3.0f * 96000.0f);

    driver.run (1.0, kTone, kSixDb, true);
    EXPECT_EQ (state().matchGain, 1.0f);
    EXPECT_FLOAT_EQ (state().matchLearnLeft, 3.0f * 96000.0f);
    EXPECT_GT (state().matchOutPower, 0.1f); // the levels are still followed
}

TEST_F (VolumeMatch, OffFadesOutAndOnStartsAgainFromUnity)
{
    learnSixDb();
    test::setParam (p, ParamID::VOL_MATCH, 0.0f);
    driver.block (kTone, kSixDb);
    // One block is 1024 / 96000 = 10.7 ms, about a fifth of the fade.
    EXPECT_GT (state().matchBlend, 0.7f); // a 50 ms fade, not a step
    driver.run (0.5, kTone, kSixDb);
    EXPECT_LT (state().matchBlend, 1e-3f);
    EXPECT_NEAR (driver.levelDb (kTone), 6.02, 0.05);

    test::setParam (p, ParamID::VOL_MATCH, 1.0f);
    driver.block (kTone, kSixDb);
    EXPECT_FLOAT_EQ (state().matchLearnLeft, 3.0f * 96000.0f - 1024.0f);
    EXPECT_GT (state().matchGain, 0.9f);
}

TEST_F (VolumeMatch, AnOversamplingChangeStartsLearningAgain)
{
    learnSixDb();
    test::setParam (p, ParamID::OS_RENDER, 1.0f);
    // The input is silent so that no block after the switch counts against the new window, which
    // must still be full at 3 x 192000 = 576000 samples.
    test::process (p, test::dual (test::constant (0.0f, 1024)), 512); // faded out, then switched
    EXPECT_FLOAT_EQ (state().matchRate, 192000.0f);
    EXPECT_EQ (state().matchGain, 1.0f);
    EXPECT_FLOAT_EQ (state().matchLearnLeft, 3.0f * 192000.0f);
}

TEST (SoundFingerprint, LeavesOutOnlyTheLevelLimiterAndOversamplingControls)
{
    DualCompProcessor p;
    EngineProbe probe { p };
    const auto& sources = probe.output().fingerprintSources;
    // The count alone would pass with the wrong five left out, so the lookups below name them.
    ASSERT_EQ ((int) sources.size(), ParamID::kCount - 5);

    const auto contains = [&] (const char* id)
    { return std::find (sources.begin(), sources.end(), p.parameters.getRawParameterValue (id)) != sources.end(); };
    for (const char* id : { ParamID::INPUT, ParamID::MIX, ParamID::OPTO_MODE, ParamID::ROUTING_STATE, ParamID::OPTO_STEREO })
        EXPECT_TRUE (contains (id)) << id;
    for (const char* id : { ParamID::OUTPUT, ParamID::VOL_MATCH, ParamID::LIMIT_ON, ParamID::LIMIT_CEIL, ParamID::OS_RENDER })
        EXPECT_FALSE (contains (id)) << id;
    EXPECT_EQ (sources.front(), p.parameters.getRawParameterValue (ParamID::INPUT)); // parameter order
}
