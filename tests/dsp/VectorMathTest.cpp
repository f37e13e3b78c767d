#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/Decibels.h"
#include "dsp/VectorMath.h"
#include "support/DispatchTargets.h"

namespace
{
// The vector kernels stand in for the C library inside the stages: every result within
// 1e-6 of libm's, relative (-120 dB). Results that underflow (exp far below 0) may differ
// by up to the smallest normal number; the audio thread flushes those to zero anyway.
constexpr double kRelativeBound = 1e-6;

// Values from lo to hi (magnitudes spaced logarithmically when `logSpaced`), all with the
// sign given.
struct Range
{
    double lo, hi;
    bool logSpaced = false;
    double sign = 1.0;
};

template <typename T>
std::vector<T> material (const std::vector<Range>& ranges, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::vector<T> values;
    for (const auto& r : ranges)
        for (int i = 0; i < 3001; ++i) // odd, so every range also ends in a partial vector
        {
            const double w = unit (random);
            const double v = r.logSpaced ? std::exp (std::log (r.lo) + w * (std::log (r.hi) - std::log (r.lo)))
                                         : r.lo + w * (r.hi - r.lo);
            values.push_back ((T) (r.sign * v));
        }
    return values;
}

template <typename T>
using Kernel = void (*) (const T*, T*, size_t);
template <typename T>
using Libm = T (*) (T);

struct Case
{
    const char* name;
    Kernel<float> vectorF;
    Libm<float> libmF;
    std::vector<Range> rangesF;
    Kernel<double> vectorD;
    Libm<double> libmD;
    std::vector<Range> rangesD;
};

std::ostream& operator<< (std::ostream& os, const Case& c) { return os << c.name; }

// Worst error of a kernel against libm, as a multiple of the allowed error.
template <typename T>
double worstRatio (Kernel<T> kernel, Libm<T> libm, const std::vector<T>& in, T& worstInput)
{
    std::vector<T> out (in.size());
    kernel (in.data(), out.data(), in.size());
    double worst = 0.0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const double expected = (double) libm (in[i]);
        const double allowed = kRelativeBound * std::abs (expected) + (double) std::numeric_limits<T>::min();
        const double ratio = std::abs ((double) out[i] - expected) / allowed;
        if (! (ratio <= worst))
        {
            worst = ratio;
            worstInput = in[i];
        }
    }
    return worst;
}

class VectorMathMatchesLibm : public testing::TestWithParam<Case>
{
};

TEST_P (VectorMathMatchesLibm, WithinOneMillionthOnEveryDispatchTarget)
{
    const auto& c = GetParam();
    const auto floats = material<float> (c.rangesF, 5);
    const auto doubles = material<double> (c.rangesD, 6);
    test::forEachDispatchTarget (
        [&]
        {
        float worstF = 0.0f;
        double worstD = 0.0;
        EXPECT_LE (worstRatio (c.vectorF, c.libmF, floats, worstF), 1.0) << "float, worst at " << worstF;
        EXPECT_LE (worstRatio (c.vectorD, c.libmD, doubles, worstD), 1.0) << "double, worst at " << worstD;
    });
}

// NaN, infinities, zeros, the logs' poles and what lies beyond, overflow: the C library's
// answer, so that a value gone bad stays NaN for the stages' checks.
template <typename T>
void expectEdgesAsLibm (Kernel<T> kernel, Libm<T> libm)
{
    using limits = std::numeric_limits<T>;
    const std::vector<T> in { limits::quiet_NaN(),
                              -limits::quiet_NaN(),
                              limits::infinity(),
                              -limits::infinity(),
                              T (0),
                              T (-0.0),
                              T (-1),
                              T (-2),
                              limits::max(),
                              -limits::max(),
                              T (1000),
                              T (-1000),
                              T (300),
                              T (100) };
    std::vector<T> out (in.size());
    kernel (in.data(), out.data(), in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        const T expected = libm (in[i]);
        SCOPED_TRACE (testing::Message() << "at " << in[i] << ": libm " << expected << ", ours " << out[i]);
        EXPECT_EQ (std::isnan (out[i]), std::isnan (expected));
        if (std::isinf (expected))
        {
            EXPECT_EQ (out[i], expected);
        }
        else if (std::isfinite (expected))
        {
            EXPECT_LE (std::abs ((double) out[i] - (double) expected),
                       kRelativeBound * std::abs ((double) expected) + (double) limits::min());
        }
    }
}

TEST_P (VectorMathMatchesLibm, NonFiniteValuesAndDomainEdgesAsTheCLibrary)
{
    const auto& c = GetParam();
    test::forEachDispatchTarget (
        [&]
        {
        expectEdgesAsLibm (c.vectorF, c.libmF);
        expectEdgesAsLibm (c.vectorD, c.libmD);
    });
}

// Ranges: what the stages feed (exp(-2|u|) of the antiderivatives, the opto cell's dB
// law, driven arguments up to 5 x 2e5), near zero on both sides, and far out.
INSTANTIATE_TEST_SUITE_P (
    Kernels, VectorMathMatchesLibm,
    testing::Values (
        Case {
            "Exp",
            [] (const float* i, float* o, size_t n) { dsp::vectorExp (i, o, n); },
            [] (float x) { return std::exp (x); },
            { { -87.0, 88.7 }, { -104.0, -87.0 }, { -12.0, 4.0 }, { 1e-30, 1e-2, true }, { 1e-30, 1e-2, true, -1.0 } },
            [] (const double* i, double* o, size_t n) { dsp::vectorExp (i, o, n); },
            [] (double x) { return std::exp (x); },
            { { -700.0, 700.0 },
              { 700.0, 709.78 },
              { -2e6, -700.0 },
              { -60.0, 0.0 },
              { 1e-300, 1e-2, true },
              { 1e-300, 1e-2, true, -1.0 } } },
        Case { "Expm1",
               [] (const float* i, float* o, size_t n) { dsp::vectorExpm1 (i, o, n); },
               [] (float x) { return std::expm1 (x); },
               { { -120.0, 88.7 }, { 1e-30, 0.5, true }, { 1e-30, 0.5, true, -1.0 } },
               [] (const double* i, double* o, size_t n) { dsp::vectorExpm1 (i, o, n); },
               [] (double x) { return std::expm1 (x); },
               { { -1200.0, 700.0 }, { 700.0, 709.78 }, { 1e-300, 0.5, true }, { 1e-300, 0.5, true, -1.0 } } },
        Case { "Log",
               [] (const float* i, float* o, size_t n) { dsp::vectorLog (i, o, n); },
               [] (float x) { return std::log (x); },
               { { 1e-37, 1e38, true }, { 1e-6, 2e5, true }, { 0.5, 2.0 } },
               [] (const double* i, double* o, size_t n) { dsp::vectorLog (i, o, n); },
               [] (double x) { return std::log (x); },
               { { 1e-307, 1e308, true }, { 1e-6, 2e5, true }, { 0.5, 2.0 } } },
        Case { "Log1p",
               [] (const float* i, float* o, size_t n) { dsp::vectorLog1p (i, o, n); },
               [] (float x) { return std::log1p (x); },
               { { 0.0, 1.0 }, { 1e-30, 1e-3, true }, { 1e-30, 0.999, true, -1.0 }, { 1.0, 1e30, true } },
               [] (const double* i, double* o, size_t n) { dsp::vectorLog1p (i, o, n); },
               [] (double x) { return std::log1p (x); },
               { { 0.0, 1.0 }, { 1e-300, 1e-3, true }, { 1e-300, 0.999999, true, -1.0 }, { 1.0, 1e300, true } } },
        Case { "Tanh",
               [] (const float* i, float* o, size_t n) { dsp::vectorTanh (i, o, n); },
               [] (float x) { return std::tanh (x); },
               { { -20.0, 20.0 }, { 1e-30, 1e-2, true }, { 1e-30, 1e-2, true, -1.0 }, { 20.0, 1e6, true, -1.0 } },
               [] (const double* i, double* o, size_t n) { dsp::vectorTanh (i, o, n); },
               [] (double x) { return std::tanh (x); },
               { { -20.0, 20.0 }, { 1e-300, 1e-2, true }, { 1e-300, 1e-2, true, -1.0 }, { 20.0, 1e6, true } } }),
    [] (const testing::TestParamInfo<Case>& c) { return std::string (c.param.name); });

TEST (VectorMath, TheFloatTanhHoldsItsBoundAcrossTheWholeFit)
{
    // The float tanh is a rational fit, not a library function: its error ripples, so it is
    // checked on a dense comb of floats (every 64th from 1e-4, where it is x itself within
    // a last place, past 9, where it turns to ±1) rather than at random points. Odd, so
    // negative values follow.
    std::vector<float> in;
    for (uint32_t bits = 0x38d1b717u; bits <= 0x41300000u; bits += 64) // 1e-4 .. 11
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);
        in.push_back (x);
        in.push_back (-x);
    }
    std::vector<float> out (in.size());
    test::forEachDispatchTarget (
        [&]
        {
        dsp::vectorTanh (in.data(), out.data(), in.size());
        double worst = 0.0;
        float worstInput = 0.0f;
        for (size_t i = 0; i < in.size(); ++i)
        {
            const double expected = (double) std::tanh (in[i]);
            const double relative = std::abs ((double) out[i] - expected) / std::abs (expected);
            if (relative > worst)
            {
                worst = relative;
                worstInput = in[i];
            }
        }
        EXPECT_LE (worst, kRelativeBound) << "worst at " << worstInput;
    });
}

TEST (VectorMath, LevelConversionsFollowTheDetectorsLaws)
{
    // Levels as the opto cell sees them, from below its floor to far over full scale,
    // and the gain-reduction-plus-make-up values it turns back into gains.
    const auto gains = material<float> ({ { 1e-9, 2e5, true }, { 0.9, 1.1 } }, 7);
    const auto dbs = material<float> ({ { -80.0, 30.0 } }, 8);
    constexpr float floor = 1e-6f;

    test::forEachDispatchTarget (
        [&]
        {
        std::vector<float> out (gains.size());
        dsp::vectorGainToDb (gains.data(), out.data(), gains.size(), floor);
        for (size_t i = 0; i < gains.size(); ++i)
        {
            // Near 0 dB a relative bound on dB means nothing: 1e-6 relative of the gain is 8.7e-6 dB.
            const float expected = dsp::gainToDb (std::max (gains[i], floor));
            ASSERT_NEAR (out[i], expected, kRelativeBound * std::abs (expected) + 8.7e-6) << gains[i];
        }

        out.resize (dbs.size());
        dsp::vectorDbToGain (dbs.data(), out.data(), dbs.size());
        for (size_t i = 0; i < dbs.size(); ++i)
        {
            const float expected = dsp::dbToGain (dbs[i]);
            ASSERT_NEAR (out[i], expected, kRelativeBound * expected) << dbs[i];
        }
    });
}

TEST (VectorMath, ABadLevelStaysNaNThroughTheLevelLaws)
{
    // std::max (NaN, floor) is NaN, and so is the cell's level in dB: its check resets it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    test::forEachDispatchTarget (
        [&]
        {
        float db = 0.0f, gain = 0.0f;
        dsp::vectorGainToDb (&nan, &db, 1, 1e-6f);
        dsp::vectorDbToGain (&nan, &gain, 1);
        EXPECT_TRUE (std::isnan (db));
        EXPECT_TRUE (std::isnan (gain));
    });
}

TEST (VectorMath, FlushedDenormalsGiveTheLimits)
{
    // The audio thread flushes denormals: a subnormal input is read as zero, an underflow
    // comes out as zero, and nothing turns into NaN on the way.
    juce::ScopedNoDenormals flush;
    const std::vector<float> floats { 1e-40f, -1e-40f, 1e-45f, 0.0f, -0.0f, -100.0f };
    const std::vector<double> doubles { 1e-310, -1e-310, 5e-324, 0.0, -0.0, -740.0 };
    const auto tiny = [] (auto v) { return std::abs (v) <= std::numeric_limits<decltype (v)>::min(); };

    test::forEachDispatchTarget (
        [&]
        {
        std::vector<float> f (floats.size());
        std::vector<double> d (doubles.size());
        dsp::vectorExp (floats.data(), f.data(), 5);
        dsp::vectorExp (doubles.data(), d.data(), 5);
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ (f[i], 1.0f) << floats[i];
            EXPECT_EQ (d[i], 1.0) << doubles[i];
        }

        // exp(-2|u|) of a loud antiderivative argument, then the log1p that follows it.
        dsp::vectorExp (floats.data() + 5, f.data() + 5, 1);
        dsp::vectorExp (doubles.data() + 5, d.data() + 5, 1);
        EXPECT_TRUE (tiny (f[5]));
        EXPECT_TRUE (tiny (d[5]));
        dsp::vectorLog1p (f.data() + 5, f.data() + 5, 1);
        dsp::vectorLog1p (d.data() + 5, d.data() + 5, 1);
        EXPECT_TRUE (tiny (f[5]));
        EXPECT_TRUE (tiny (d[5]));

        const auto expectTinyOut = [&] (auto runFloat, auto runDouble, const char* what)
        {
            runFloat (floats.data(), f.data(), 5);
            runDouble (doubles.data(), d.data(), 5);
            for (size_t i = 0; i < 5; ++i)
            {
                EXPECT_TRUE (tiny (f[i])) << what << " " << floats[i] << " gave " << f[i];
                EXPECT_TRUE (tiny (d[i])) << what << " " << doubles[i] << " gave " << d[i];
            }
        };
        expectTinyOut ([] (const float* i, float* o, size_t n) { dsp::vectorExpm1 (i, o, n); },
                       [] (const double* i, double* o, size_t n) { dsp::vectorExpm1 (i, o, n); }, "expm1");
        expectTinyOut ([] (const float* i, float* o, size_t n) { dsp::vectorLog1p (i, o, n); },
                       [] (const double* i, double* o, size_t n) { dsp::vectorLog1p (i, o, n); }, "log1p");
        expectTinyOut ([] (const float* i, float* o, size_t n) { dsp::vectorTanh (i, o, n); },
                       [] (const double* i, double* o, size_t n) { dsp::vectorTanh (i, o, n); }, "tanh");
    });
}

TEST (VectorMath, AValueGivesTheSameBitsWhereverItSitsAndInPlace)
{
    // The tail of an array runs through the same vector code as its body, so a stage's
    // output cannot change with the host's block size.
    const auto floats = material<float> ({ { -6.0, 6.0 } }, 9);
    const auto doubles = material<double> ({ { -6.0, 6.0 } }, 10);
    test::forEachDispatchTarget (
        [&]
        {
        std::vector<float> wholeF (64), partF (64);
        std::vector<double> wholeD (64), partD (64);
        dsp::vectorTanh (floats.data(), wholeF.data(), 64);
        dsp::vectorTanh (doubles.data(), wholeD.data(), 64);
        for (size_t n = 1; n <= 40; ++n)
        {
            const size_t start = 64 - n; // the last n values on their own
            dsp::vectorTanh (floats.data() + start, partF.data(), n);
            dsp::vectorTanh (doubles.data() + start, partD.data(), n);
            ASSERT_EQ (std::memcmp (partF.data(), wholeF.data() + start, n * sizeof (float)), 0) << n;
            ASSERT_EQ (std::memcmp (partD.data(), wholeD.data() + start, n * sizeof (double)), 0) << n;
        }

        std::vector<double> inPlace (doubles.begin(), doubles.begin() + 64);
        dsp::vectorTanh (inPlace.data(), inPlace.data(), 64);
        EXPECT_EQ (std::memcmp (inPlace.data(), wholeD.data(), 64 * sizeof (double)), 0);
    });
}
} // namespace
