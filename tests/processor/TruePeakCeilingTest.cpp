/*
 * Drives the limiter far beyond full scale and measures the true peak of what comes out. Each case
 * generates a short piece of noise, drums or sweep, sends it through a processor with the input
 * gain at +24 dB and the limiter on, and then measures both channels against the ceiling. Host
 * rates and oversampling factors are varied together, and every combination meets every material.
 */
#include <gtest/gtest.h>

#include <random>

#include "support/Render.h"
#include "support/TruePeak.h"

// The limiter is the last thing a master passes: whatever goes in, the output's true
// peak, read by a meter that shares nothing with the limiter, stays at the ceiling.
namespace
{
enum class Material
{
    noise,
    drums,
    sweep
};

// Material 24 dB over full scale; the input gain adds another 24.
test::Stereo hotMaterial (Material kind, double rate)
{
    // 16 is about 24.1 dB. With the +24 dB of INPUT the signal arrives some 48 dB over full scale.
    constexpr float hot = 16.0f;
    // The seed is fixed, so a failing case gives the same samples on every run.
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    const int n = (int) (0.3 * rate);
    test::Stereo s { test::Signal ((size_t) n), test::Signal ((size_t) n) };
    switch (kind)
    {
        case Material::noise:
            for (int i = 0; i < n; ++i)
            {
                s.left[(size_t) i] = hot * uniform (rng);
                s.right[(size_t) i] = hot * uniform (rng);
            }
            break;
        case Material::drums:
        {
            // A kick with a noisy skin every 125 ms, each struck by an 8-sample click.
            const int period = (int) (0.125 * rate);
            for (int i = 0; i < n; ++i)
            {
                const int k = i % period;
                const double t = k / rate;
                // The body decays as exp(-30 t) while its pitch falls from 180 Hz at the strike
                // towards 60 Hz.
                const double hit = std::exp (-t * 30.0)
                                   * (0.7 * std::sin (2.0 * test::kPi * 60.0 * t * (1.0 + 2.0 * std::exp (-t * 40.0)))
                                      + 0.3 * uniform (rng));
                const float click = k < 8 ? uniform (rng) : 0.0f;
                s.left[(size_t) i] = hot * ((float) hit + click);
                // Half the body and the click turned over, so the two channels peak differently
                // and often with opposite signs.
                s.right[(size_t) i] = hot * (0.5f * (float) hit - click);
            }
            break;
        }
        case Material::sweep:
        {
            // The sweep ends just below half the sample rate, at 23520 Hz for 48 kHz, where peaks
            // between samples can rise far above the samples themselves.
            const double f0 = 20.0, f1 = 0.49 * rate, duration = n / rate;
            for (int i = 0; i < n; ++i)
            {
                const double t = i / rate;
                // The integral of a frequency that grows exponentially from f0 at the start to f1
                // after the full duration.
                const double phase =
                    2.0 * test::kPi * f0 * duration / std::log (f1 / f0) * (std::exp (t / duration * std::log (f1 / f0)) - 1.0);
                s.left[(size_t) i] = hot * (float) std::sin (phase);
                // Inverted and 0.1 % faster, so the channels drift apart over the sweep.
                s.right[(size_t) i] = -hot * (float) std::sin (phase * 1.001);
            }
            break;
        }
    }
    return s;
}
} // namespace

TEST (TruePeakCeiling, HotNoiseDrumsAndSweepsStayUnderTheCeilingAtEveryRate)
{
    constexpr float ceilingDb = -3.0f;
    struct Case
    {
        double rate;
        bool fourTimes;
    };
    for (const auto& c : { Case { 44100.0, false }, Case { 48000.0, true }, Case { 96000.0, false },
                           Case { 192000.0, true } })
        for (auto kind : { Material::noise, Material::drums, Material::sweep })
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << (c.fourTimes ? "4x" : "2x") << ", material "
                                             << (int) kind);
            DualCompProcessor p;
            test::setParam (p, ParamID::INPUT, 24.0f);
            test::setParam (p, ParamID::OS_RENDER, c.fourTimes ? 1.0f : 0.0f);
            test::setParam (p, ParamID::LIMIT_ON, 1.0f);
            test::setParam (p, ParamID::LIMIT_CEIL, ceilingDb);
            test::prepare (p, c.rate, 512);
            const auto out = test::process (p, hotMaterial (kind, c.rate), 512);

            // Past the first 50 ms, once the attack has settled.
            const auto settled = (size_t) (0.05 * c.rate);
            // Each channel has to keep the ceiling by itself. The 0.02 dB allow for the meter's
            // own error, so up to -2.98 dB passes.
            for (const auto* channel : { &out.left, &out.right })
                EXPECT_LE (test::toDb (test::truePeak (*channel, settled)), ceilingDb + 0.02);
        }
}
