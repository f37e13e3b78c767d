/*
 * Renders the same noise through the same settings at several block sizes and compares each result
 * with a render at 512 samples. Each render gets a new processor, so no filter or envelope state
 * passes from one to the next. The comparison is made sample by sample without realignment, so a
 * delay that varied with the block size would fail as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "support/Render.h"

// An export must sound like the playback: the same settings give the same output
// whatever block size the host uses.
namespace
{
constexpr double kRate = 48000.0;

// A named set of parameter changes. The name appears in failure messages, and apply runs before
// the processor is prepared, so the render starts with these values in place.
struct Setting
{
    const char* name;
    std::function<void (DualCompProcessor&)> apply;
};

void set (DualCompProcessor& p, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        test::setParam (p, id, value);
}

std::vector<Setting> settings()
{
    return {
        { "defaults", [] (DualCompProcessor&) {} },
        { "saturation", [] (DualCompProcessor& p) { set (p, { { ParamID::SAT_BYPASS, 0 }, { ParamID::DRIVE, 60 } }); } },
        { "fet", [] (DualCompProcessor& p) { set (p, { { ParamID::FET_BYPASS, 0 }, { ParamID::FET_INPUT, 12 } }); } },
        { "fet m/s with sidechain high-pass", [] (DualCompProcessor& p) {
             set (p, { { ParamID::FET_BYPASS, 0 }, { ParamID::FET_INPUT, 18 }, { ParamID::FET_STEREO, 1 },
                       { ParamID::FET_SC_HPF, 150 } });
         } },
        { "opto", [] (DualCompProcessor& p) { set (p, { { ParamID::OPTO_PEAK, 70 }, { ParamID::OPTO_GAIN, 6 } }); } },
        { "width", [] (DualCompProcessor& p) {
             set (p, { { ParamID::WIDTH, 60 }, { ParamID::PRE_WIDTH_HPF, 120 }, { ParamID::FINAL_WIDTH, -40 },
                       { ParamID::POST_WIDTH_HPF, 200 } });
         } },
        { "glue", [] (DualCompProcessor& p) { set (p, { { ParamID::ZAP_GLUE, 100 } }); } },
        { "smear", [] (DualCompProcessor& p) { set (p, { { ParamID::ZAP_SMEAR, 100 } }); } },
        { "push", [] (DualCompProcessor& p) { set (p, { { ParamID::ZAP_PUSH, 100 } }); } },
        { "mix and limiter", [] (DualCompProcessor& p) {
             set (p, { { ParamID::FET_BYPASS, 0 }, { ParamID::FET_INPUT, 18 }, { ParamID::MIX, 40 },
                       { ParamID::OUTPUT, 9 }, { ParamID::LIMIT_ON, 1 }, { ParamID::LIMIT_CEIL, -6 } });
         } },
        { "everything at 4x", [] (DualCompProcessor& p) {
             set (p, { { ParamID::OS_RENDER, 1 }, { ParamID::SAT_BYPASS, 0 }, { ParamID::DRIVE, 40 },
                       { ParamID::FET_BYPASS, 0 }, { ParamID::FET_INPUT, 6 }, { ParamID::OPTO_PEAK, 50 },
                       { ParamID::WIDTH, 30 }, { ParamID::ZAP_GLUE, 50 }, { ParamID::ZAP_SMEAR, 50 },
                       { ParamID::ZAP_PUSH, 50 }, { ParamID::LIMIT_ON, 1 }, { ParamID::LIMIT_CEIL, -3 } });
         } },
    };
}

// The fixed seed makes runs repeatable. Both channels share one component and add an independent
// one at half its level, so they differ, and stages working on the sum and difference of the
// channels get a signal in both.
test::Stereo noise (int numSamples)
{
    std::mt19937 rng (17);
    std::normal_distribution<float> gauss (0.0f, 0.25f);
    test::Stereo s { test::Signal ((size_t) numSamples), test::Signal ((size_t) numSamples) };
    for (int i = 0; i < numSamples; ++i)
    {
        const float common = gauss (rng);
        s.left[(size_t) i] = common + 0.5f * gauss (rng);
        s.right[(size_t) i] = common + 0.5f * gauss (rng);
    }
    return s;
}

test::Stereo render (const Setting& setting, const test::Stereo& in, int blockSize)
{
    DualCompProcessor p;
    setting.apply (p);
    test::prepare (p, kRate, blockSize);
    return test::process (p, in, blockSize);
}

// RMS of the difference past `from`, relative to the reference's RMS there.
double differenceDb (const test::Signal& out, const test::Signal& reference, size_t from)
{
    double diff = 0.0, ref = 0.0;
    for (size_t i = from; i < out.size(); ++i)
    {
        const double d = (double) out[i] - (double) reference[i];
        diff += d * d;
        ref += (double) reference[i] * (double) reference[i];
    }
    // The tiny floors keep the logarithm and the division defined. Identical outputs give a huge
    // negative number, which passes, instead of the logarithm of zero.
    return 10.0 * std::log10 (std::max (diff, 1e-300) / std::max (ref, 1e-300));
}
} // namespace

TEST (BlockSize, EveryStageAndCharacterSoundsTheSameAtAnyBlockSize)
{
    const auto in = noise ((int) (0.3 * kRate));
    // Leaves out the first 2400 of the 14400 samples, so the comparison covers the settled part of
    // the render.
    const auto settled = (size_t) (0.05 * kRate);
    for (const auto& setting : settings())
    {
        SCOPED_TRACE (setting.name);
        const auto reference = render (setting, in, 512);
        // The sizes run from single samples to blocks far longer than the reference's. 37 has no
        // common factor with 512, so its block edges drift against those of the reference.
        for (int blockSize : { 1, 37, 64, 4096, 8192 })
        {
            SCOPED_TRACE (blockSize);
            const auto out = render (setting, in, blockSize);
            EXPECT_LT (differenceDb (out.left, reference.left, settled), -100.0);
            EXPECT_LT (differenceDb (out.right, reference.right, settled), -100.0);
        }
    }
}
