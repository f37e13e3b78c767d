// The vector kernels against the libm loops they replace, over one channel of a 512-frame
// host block at 4x (2048 values). "ns_per_value" is the time per element (for Smear, per
// stereo sample).

#include "dsp/AntiAliasedCurves.h"
#include "dsp/AntiAliasedSaturator.h"
#include "dsp/Decibels.h"
#include "dsp/SmearFeedback.h"
#include "dsp/VectorMath.h"
#include "support/PlainSoftCurves.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr size_t kValues = 2048;

template <typename T>
std::vector<T> valuesIn (double lo, double hi)
{
    // The seed is the same on every call, so a kernel and its plain loop see identical values.
    // Drawing in double and casting afterwards makes the float set the rounded double set.
    std::mt19937 random (17);
    std::uniform_real_distribution<double> unit (lo, hi);
    std::vector<T> v (kValues);
    for (auto& x : v)
        x = (T) unit (random);
    return v;
}

void reportPerValue (benchmark::State& state)
{
    // kIsRate divides by the elapsed seconds and kInvert flips the result, leaving nanoseconds per
    // value. For example, 1000 iterations in 2 ms give 2048000 * 1e-9 / 0.002 = 1.024, inverted to
    // 0.977 ns.
    state.counters["ns_per_value"] = benchmark::Counter ((double) state.iterations() * kValues * 1e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One benchmark pair per function and type: the vector kernel, then the plain loop.
template <typename T, class Kernel, class Libm>
void pair (const char* name, double lo, double hi, Kernel kernel, Libm libm)
{
    // Both lambdas below capture by value, because they run long after pair() has returned. Each
    // holds its own copy of the input and of the function it calls.
    const auto in = valuesIn<T> (lo, hi);
    const char* type = sizeof (T) == 4 ? "Float" : "Double";
    benchmark::RegisterBenchmark ((std::string ("BM_Vector") + name + type).c_str(),
                                  [=] (benchmark::State& state)
                                  {
        // Allocated before the timed loop, so only the kernel's writes are measured.
        std::vector<T> out (kValues);
        for (auto _ : state)
        {
            kernel (in.data(), out.data(), kValues);
            benchmark::DoNotOptimize (out.data());
            benchmark::ClobberMemory();
        }
        reportPerValue (state);
    });
    benchmark::RegisterBenchmark ((std::string ("BM_Libm") + name + type).c_str(),
                                  [=] (benchmark::State& state)
                                  {
        std::vector<T> out (kValues);
        for (auto _ : state)
        {
            for (size_t i = 0; i < kValues; ++i)
                out[i] = libm (in[i]);
            benchmark::DoNotOptimize (out.data());
            benchmark::ClobberMemory();
        }
        reportPerValue (state);
    });
}

// Name is pasted into the kernel's name and the benchmark's, while fn is looked up in std. (Exp,
// exp, ...) sets dsp::vectorExp against std::exp and registers four benchmarks: BM_VectorExpFloat,
// BM_LibmExpFloat and the same two for Double. The lambdas fix the argument types, which picks the
// right overload on both sides.
#define HALCYRA_KERNEL_PAIRS(Name, fn, lo, hi)                                                                         \
    pair<float> (                                                                                                      \
        #Name, lo, hi, [] (const float* i, float* o, size_t n) { dsp::vector##Name (i, o, n); },                       \
        [] (float x) { return std::fn (x); });                                                                         \
    pair<double> (                                                                                                     \
        #Name, lo, hi, [] (const double* i, double* o, size_t n) { dsp::vector##Name (i, o, n); },                     \
        [] (double x) { return std::fn (x); })

// The ranges the stages feed: exp(-2|u|), log1p of that, the opto level, driven arguments.
const int kRegistered = []
{
    // These calls run while the globals are initialised, so the benchmarks are registered before
    // main() starts running them.
    HALCYRA_KERNEL_PAIRS (Exp, exp, -20.0, 0.0);
    HALCYRA_KERNEL_PAIRS (Expm1, expm1, -2.0, 2.0);
    // The lower bound stays above zero, where the logarithm has no finite value.
    HALCYRA_KERNEL_PAIRS (Log, log, 1e-6, 2.0);
    HALCYRA_KERNEL_PAIRS (Log1p, log1p, 0.0, 1.0);
    HALCYRA_KERNEL_PAIRS (Tanh, tanh, -3.0, 3.0);
    // Written out because this kernel takes an extra argument, 1e-6. The input range starts below
    // that value, so the plain loop clamps to it explicitly before converting.
    pair<float> (
        "GainToDb", 1e-7, 2.0, [] (const float* i, float* o, size_t n) { dsp::vectorGainToDb (i, o, n, 1e-6f); },
        [] (float x) { return dsp::gainToDb (std::max (x, 1e-6f)); });
    pair<float> (
        "DbToGain", -40.0, 24.0, [] (const float* i, float* o, size_t n) { dsp::vectorDbToGain (i, o, n); },
        [] (float x) { return dsp::dbToGain (x); });
    return 0;
}();

// The anti-aliased curves: a driven 4x block through the block form, and through the
// per-sample saturator it replaces.
const std::vector<double> kDriven = valuesIn<double> (-2.5, 2.5);

void BM_AntiAliasedCurveBlock (benchmark::State& state)
{
    const auto curve = (dsp::SoftCurve) state.range (0);
    std::vector<double> out (kValues);
    // Kept outside the timed loop, so the history is not reset to zero at the start of each
    // iteration.
    double prevArg = 0.0, prevAntiderivative = 0.0;
    for (auto _ : state)
    {
        dsp::antiAliasedCurveBlock (curve, kDriven.data(), out.data(), kValues, prevArg, prevAntiderivative);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    reportPerValue (state);
}

void BM_AntiAliasedCurvePerSample (benchmark::State& state)
{
    const auto curve = (dsp::SoftCurve) state.range (0);
    std::vector<double> out (kValues);
    // Both objects are built whichever curve is chosen, but only one is run: the character curve
    // has its own saturator class, and the other two share the plain one.
    test::PlainAntiAliasedCurve plain { curve };
    dsp::AntiAliasedSaturator character;
    for (auto _ : state)
    {
        // The curve is tested once per block of 2048 values, outside the sample loops, so the
        // choice adds next to nothing to the time per value.
        if (curve == dsp::SoftCurve::character)
            for (size_t i = 0; i < kValues; ++i)
                out[i] = character.process (kDriven[i]);
        else
            for (size_t i = 0; i < kValues; ++i)
                out[i] = plain.process (kDriven[i]);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    reportPerValue (state);
}

// Smear's feedback loop on a stereo 4x block: both channels in one vector tanh, against
// the per-sample loop that runs the two channels side by side with libm's tanhf.
const std::vector<float> kLeft = valuesIn<float> (-0.8, 0.8);
// valuesIn() reseeds on each call, so this is the left channel's sequence scaled by 0.5 / 0.8 =
// 0.625, not independent noise.
const std::vector<float> kRight = valuesIn<float> (-0.5, 0.5);
// The drive is passed as one value per sample, so even a constant drive needs a full-length array.
const std::vector<float> kDrive (kValues, 2.5f);
// The one-pole coefficient exp (-2 pi * 200 / 192000) = exp (-0.006545), about 0.99348. It has to
// be recomputed if either the frequency or the rate changes.
constexpr float kSmearCoeff = 0.9934765f; // 200 Hz at 192 kHz

void BM_SmearFeedbackBlock (benchmark::State& state)
{
    std::vector<float> left (kValues), right (kValues);
    // One memory per channel, in the same order as the pointers in `in` and `out`. They live
    // outside the timed loop, so the feedback runs on across iterations.
    dsp::SmearMemory memories[2];
    const float* in[] { kLeft.data(), kRight.data() };
    float* out[] { left.data(), right.data() };
    for (auto _ : state)
    {
        dsp::smearFeedbackBlock (in, out, 2, kValues, kDrive.data(), kSmearCoeff, memories);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    reportPerValue (state);
}

void BM_SmearFeedbackPerSample (benchmark::State& state)
{
    std::vector<float> left (kValues), right (kValues);
    // Each channel needs its own state, since a shared one would feed the left channel's past into
    // the right.
    test::PlainSmear plainLeft, plainRight;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kValues; ++i)
        {
            left[i] = plainLeft.process (kLeft[i], kDrive[i], kSmearCoeff);
            right[i] = plainRight.process (kRight[i], kDrive[i], kSmearCoeff);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    // Each iteration computes 4096 outputs but counts as 2048 values, as in the block version, so
    // the two figures compare directly.
    reportPerValue (state);
}
} // namespace

BENCHMARK (BM_SmearFeedbackBlock);
BENCHMARK (BM_SmearFeedbackPerSample);

// Argument: the curve, 0 symmetric, 1 asymmetric, 2 the character stage's.
BENCHMARK (BM_AntiAliasedCurveBlock)->Arg (0)->Arg (1)->Arg (2);
BENCHMARK (BM_AntiAliasedCurvePerSample)->Arg (0)->Arg (1)->Arg (2);
