#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/AntiAliasedCurves.h"
#include "support/DispatchTargets.h"
#include "support/PlainSoftCurves.h"

namespace
{
using dsp::SoftCurve;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 192000.0; // 48 kHz at 4x, where the curves cost the most

// The block forms replace the plain per-sample formulas with vector exp, log (for log1p) and tanh:
// within 1e-6 relative of them (-120 dB). F(u) = ln cosh(u) is formed as |u| + log1p(..) − ln 2,
// which resolves nothing finer than a few units in the last place of ln 2 whichever exp and
// log1p compute it; an antiderivative may differ by that much more (1e-15) near u = 0.
constexpr double kRelativeBound = 1e-6;
constexpr double kAntiderivativeResolution = 1e-15;

const SoftCurve kCurves[] { SoftCurve::symmetric, SoftCurve::asymmetric, SoftCurve::character };

const char* nameOf (SoftCurve c)
{
    return c == SoftCurve::symmetric ? "symmetric" : c == SoftCurve::asymmetric ? "asymmetric" : "character";
}

// Driven arguments u = k x as the stages form them: float samples times a drive gain.
struct Material
{
    const char* name;
    std::function<float (int)> sample;
    double drive;
};

std::ostream& operator<< (std::ostream& os, const Material& m) { return os << m.name; }

float noise (float amplitude)
{
    static std::mt19937 random (3);
    static std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    return amplitude * unit (random);
}

std::vector<double> argumentsOf (const Material& m, int length)
{
    std::vector<double> u ((size_t) length);
    for (int n = 0; n < length; ++n)
        u[(size_t) n] = (double) m.sample (n) * m.drive;
    return u;
}

float sine (int n, double hz, double amplitude) { return (float) (amplitude * std::sin (2.0 * kPi * hz * n / kRate)); }

// Material the saturators meet: the drive range's ends, quiet and loud, treble, host
// samples far over full scale, held values and silence (the midpoint reading), steps on
// either side of the 1e-6 threshold, and subnormal samples.
const std::vector<Material> kMaterials {
    { "QuietSineAtLowestDrive", [] (int n) { return sine (n, 1000.0, 1e-6); }, 0.1 },
    { "MinusFortyDbSine", [] (int n) { return sine (n, 997.0, 0.01); }, 0.7071 },
    { "TrebleAtFullDrive", [] (int n) { return sine (n, 19000.0, 0.5) + sine (n, 7000.0, 0.3) + sine (n, 50.0, 0.2); },
      5.0 },
    { "NoiseFarOverFullScale", [] (int) { return noise (2.0e5f); }, 5.0 },
    { "NearZeroNoise", [] (int) { return noise (1e-4f); }, 2.5 },
    { "SlowLoudSine", [] (int n) { return sine (n, 5.0, 1000.0); }, 5.0 },
    { "HeldSilentAndJumping",
      [] (int n)
      {
    const int phase = n % 900;
    if (phase < 200)
        return 0.0f;
    if (phase < 400)
        return 0.37f;
    if (phase < 600)
        return (float) (0.25 + 1e-6 * ((phase % 3) - 1)); // steps just over and under 1e-6
    return (phase % 2 == 0 ? 1.0f : -1.0f) * 0.9f;
     },
      1.0 },
    { "SubnormalSamples", [] (int n) { return (n % 2 == 0 ? 1.0f : -1.0f) * 3.0e-40f * (float) (n % 5); }, 5.0 },
    };

// Worst error against the plain reference as a multiple of the allowed error.
double ratio (double actual, double expected, double absoluteAllowance)
{
    return std::abs (actual - expected) / (kRelativeBound * std::abs (expected) + absoluteAllowance);
}

class AntiAliasedCurvesMatchPlainFormulas : public testing::TestWithParam<Material>
{
};

TEST_P (AntiAliasedCurvesMatchPlainFormulas, CurvesAndAntiderivativesOnEveryDispatchTarget)
{
    const auto u = argumentsOf (GetParam(), 4099);
    std::vector<float> uFloat (u.begin(), u.end());
    test::forEachDispatchTarget (
        [&]
        {
        for (const auto curve : kCurves)
        {
            SCOPED_TRACE (nameOf (curve));
            std::vector<double> f (u.size()), F (u.size());
            std::vector<float> fFloat (u.size());
            dsp::softCurveBlock (curve, u.data(), f.data(), u.size());
            dsp::softCurveBlock (curve, uFloat.data(), fFloat.data(), u.size());
            dsp::antiderivativeBlock (curve, u.data(), F.data(), u.size());
            for (size_t i = 0; i < u.size(); ++i)
            {
                ASSERT_LE (ratio (f[i], test::plainCurve (curve, u[i]), 2.3e-308), 1.0) << "f at " << u[i];
                ASSERT_LE (ratio (fFloat[i], test::plainCurve (curve, uFloat[i]), 1.2e-38), 1.0)
                    << "float f at " << u[i];
                ASSERT_LE (ratio (F[i], test::plainAntiderivative (curve, u[i]), kAntiderivativeResolution), 1.0)
                    << "F at " << u[i];
            }
        }
    });
}

TEST_P (AntiAliasedCurvesMatchPlainFormulas, QuotientsAcrossBlocksOfAnySizeOnEveryDispatchTarget)
{
    juce::ScopedNoDenormals flush; // as on the audio thread
    const auto u = argumentsOf (GetParam(), 12000);
    const int blockSizes[] { 1, 7, 64, 333, 2048, 3, 512, 2 };

    test::forEachDispatchTarget (
        [&]
        {
        for (const auto curve : kCurves)
        {
            SCOPED_TRACE (nameOf (curve));
            test::PlainAntiAliasedCurve plain { curve };
            double prevArg = 0.0, prevAntiderivative = 0.0;
            std::vector<double> out (u.size());
            double worst = 0.0;
            size_t worstAt = 0;
            for (size_t start = 0, b = 0; start < u.size(); ++b)
            {
                const size_t n = std::min ((size_t) blockSizes[b % std::size (blockSizes)], u.size() - start);
                dsp::antiAliasedCurveBlock (curve, u.data() + start, out.data() + start, n, prevArg,
                                            prevAntiderivative);
                start += n;
            }
            for (size_t i = 0; i < u.size(); ++i)
            {
                // A quotient divides the antiderivatives' own resolution by its step.
                const double step = std::abs (u[i] - (i > 0 ? u[i - 1] : 0.0));
                const double r = ratio (out[i], plain.process (u[i]), 2.0 * kAntiderivativeResolution / step);
                if (! (r <= worst))
                {
                    worst = r;
                    worstAt = i;
                }
            }
            EXPECT_LE (worst, 1.0) << "at sample " << worstAt << ", u " << u[worstAt];
            EXPECT_EQ (prevArg, plain.prevArg);

            // The host's block size never shows: one call over everything gives the same bits.
            std::vector<double> whole (u.size());
            double wholeArg = 0.0, wholeAntiderivative = 0.0;
            dsp::antiAliasedCurveBlock (curve, u.data(), whole.data(), u.size(), wholeArg, wholeAntiderivative);
            EXPECT_EQ (std::memcmp (whole.data(), out.data(), u.size() * sizeof (double)), 0);
            EXPECT_LE (ratio (prevAntiderivative, plain.prevAntiderivative, kAntiderivativeResolution), 1.0);
        }
    });
}

INSTANTIATE_TEST_SUITE_P (Materials, AntiAliasedCurvesMatchPlainFormulas, testing::ValuesIn (kMaterials),
                          [] (const testing::TestParamInfo<Material>& m) { return std::string (m.param.name); });
} // namespace
