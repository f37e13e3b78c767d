#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/Render.h"
#include "support/Spectrum.h"

// A control moved while the music plays glides to its new value: no click, no zipper,
// at any host block size; and once there the rack sounds exactly as if it had been set
// there all along.
namespace
{
constexpr double kRate = 48000.0;
constexpr double kTone = 1000.0;
constexpr double kToneAmplitude = 0.0630957; // -24 dBFS
constexpr double kChangeAt = 0.25;           // seconds
constexpr double kLength = 0.5;

struct Move
{
    const char* id;
    float from;
    float to;
    std::function<void (DualCompProcessor&)> setUp; // the rest of the rack for this move
    bool stereo = false;                             // a side signal for the width controls, heard as mid and side
    bool exactOnceSettled = true;                    // nothing downstream keeps a history of the move
};

void fetIn (DualCompProcessor& p) { test::setParam (p, ParamID::FET_BYPASS, 0.0f); }

// The character stage heard where it bites: the tone at -6 dBFS.
void hot (DualCompProcessor& p) { test::setParam (p, ParamID::INPUT, 18.0f); }

std::vector<Move> moves()
{
    auto none = [] (DualCompProcessor&) {};
    return {
        { ParamID::INPUT, 0.0f, 12.0f, none },
        { ParamID::FET_INPUT, 0.0f, 12.0f, fetIn }, // stays under the threshold
        { ParamID::FET_OUTPUT, 0.0f, 12.0f, fetIn },
        { ParamID::OPTO_GAIN, 0.0f, 12.0f, none },
        { ParamID::MIX, 100.0f, 25.0f,
          [] (DualCompProcessor& p) {
              fetIn (p);
              test::setParam (p, ParamID::FET_INPUT, 24.0f);
          } },
        { ParamID::WIDTH, 0.0f, 100.0f, none, true },
        { ParamID::FINAL_WIDTH, 0.0f, 100.0f, none, true },
        { ParamID::DRIVE, 0.0f, 100.0f, [] (DualCompProcessor& p) { test::setParam (p, ParamID::SAT_BYPASS, 0.0f); },
          false, false },
        { ParamID::OUTPUT, 0.0f, 12.0f, none },
        { ParamID::LIMIT_CEIL, -6.0f, -18.0f,
          [] (DualCompProcessor& p) {
              test::setParam (p, ParamID::LIMIT_ON, 1.0f);
              hot (p);
          },
          false, false },
        { ParamID::ZAP_GLUE, 0.0f, 100.0f, hot, false, false },
        { ParamID::ZAP_SMEAR, 0.0f, 100.0f, hot, false, false },
        { ParamID::ZAP_PUSH, 0.0f, 100.0f, hot, false, false },
    };
}

test::Stereo toneInput (bool stereo)
{
    const auto tone = test::sine (kTone, kRate, (int) (kLength * kRate), kToneAmplitude);
    if (! stereo)
        return test::dual (tone);
    auto quieter = tone;
    for (auto& v : quieter)
        v *= 0.4f;
    return test::stereo (tone, quieter);
}

// The move made between blocks at kChangeAt, as a host's automation or a knob would.
test::Stereo render (const Move& move, float startValue, int blockSize, bool moveIt)
{
    DualCompProcessor p;
    move.setUp (p);
    test::setParam (p, move.id, startValue);
    test::prepare (p, kRate, blockSize);
    const auto changeSample = (int) (kChangeAt * kRate);
    bool moved = false;
    return test::process (p, toneInput (move.stereo), blockSize, nullptr, [&] (int start) {
        if (moveIt && ! moved && start + blockSize > changeSample)
        {
            test::setParam (p, move.id, move.to);
            moved = true;
        }
    });
}
} // namespace

TEST (ControlGlide, AMovedControlNeitherClicksNorZippersAtAnyBlockSize)
{
    for (const auto& move : moves())
        for (int blockSize : { 512, 64 })
        {
            SCOPED_TRACE (testing::Message() << move.id << " at block " << blockSize);
            auto out = render (move, move.from, blockSize, true);
            if (move.stereo)
                for (size_t i = 0; i < out.size(); ++i)
                {
                    const float mid = 0.5f * (out.left[i] + out.right[i]);
                    const float side = 0.5f * (out.left[i] - out.right[i]);
                    out.left[i] = mid;
                    out.right[i] = side;
                }
            const auto from = (size_t) ((kChangeAt - 0.03) * kRate);
            const auto to = (size_t) ((kChangeAt + 0.08) * kRate);
            for (const auto* channel : { &out.left, &out.right })
            {
                // The tone is clean before the move, so the measure can see a click.
                ASSERT_LT (test::betweenHarmonicsDbc (*channel, from - 960, 480, kTone, kRate), -80.0);
                EXPECT_LT (test::worstBetweenHarmonicsDbc (*channel, from, to, kTone, kRate), -40.0);
            }
        }
}

TEST (ControlGlide, OnceThereTheOutputIsTheOneOfAControlThatNeverMoved)
{
    for (const auto& move : moves())
    {
        if (! move.exactOnceSettled)
            continue;
        SCOPED_TRACE (move.id);
        const auto moved = render (move, move.from, 512, true);
        const auto fixed = render (move, move.to, 512, false);
        // Past the glide and the oversamplers' memory of what came before it.
        const auto settled = (size_t) ((kChangeAt + 0.05) * kRate);
        EXPECT_EQ (test::Signal (moved.left.begin() + (long) settled, moved.left.end()),
                   test::Signal (fixed.left.begin() + (long) settled, fixed.left.end()));
        EXPECT_EQ (test::Signal (moved.right.begin() + (long) settled, moved.right.end()),
                   test::Signal (fixed.right.begin() + (long) settled, fixed.right.end()));
    }
}

// Automation as hosts send it: a new point every 10 ms, here a 2 Hz swing of ±6 dB on
// the input and on the output, each block starting at the latest point.
TEST (ControlGlide, AutomationAtOneHundredPointsASecondDoesNotZipper)
{
    for (const char* id : { ParamID::INPUT, ParamID::OUTPUT })
    {
        SCOPED_TRACE (id);
        DualCompProcessor p;
        const int blockSize = 480;
        test::prepare (p, kRate, blockSize);
        const auto out = test::process (p, toneInput (false), blockSize, nullptr, [&] (int start) {
            test::setParam (p, id, (float) (6.0 * std::sin (2.0 * test::kPi * 2.0 * start / kRate)));
        });
        EXPECT_LT (test::worstBetweenHarmonicsDbc (out.left, (size_t) (0.05 * kRate), out.size(), kTone, kRate), -60.0);
    }
}
