// Compiled once per instruction set by Highway; the best one the CPU has is picked at run
// time. The build turns contraction off, so every target gives the plain loop's result.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/TruePeakKernels.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>

#include "dsp/TruePeakKernels.h"

HWY_BEFORE_NAMESPACE();
namespace dsp
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// Static: each target's copies are reached only through the dispatch table below.

constexpr int kNewestToCentre = 12; // the raw sample the interpolated phases surround

inline float windowPeak (const float* newest, const TruePeakTaps& taps) noexcept
{
    float peak = std::abs (newest[-kNewestToCentre]);
    for (int b = 0; b < kTruePeakPhases; ++b)
    {
        float acc = 0.0f;
        for (int j = 0; j < kTruePeakTaps; ++j)
            acc = acc + taps[j][b] * newest[-j];
        peak = std::max (peak, std::abs (acc));
    }
    return peak;
}

// One vector of consecutive windows: the eight branches are eight independent chains, so
// their adds overlap, and each history vector is loaded once for all of them.
template <class D, class V = hn::Vec<D>>
HWY_INLINE V windowPeaks (D d, const float* HWY_RESTRICT newest, const TruePeakTaps& taps)
{
    static_assert (kTruePeakPhases == 8, "one accumulator per branch");
    V a0 = hn::Zero (d), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    for (int j = 0; j < kTruePeakTaps; ++j)
    {
        const V x = hn::LoadU (d, newest - j);
        const float* t = taps[j];
        a0 = hn::Add (a0, hn::Mul (hn::Set (d, t[0]), x));
        a1 = hn::Add (a1, hn::Mul (hn::Set (d, t[1]), x));
        a2 = hn::Add (a2, hn::Mul (hn::Set (d, t[2]), x));
        a3 = hn::Add (a3, hn::Mul (hn::Set (d, t[3]), x));
        a4 = hn::Add (a4, hn::Mul (hn::Set (d, t[4]), x));
        a5 = hn::Add (a5, hn::Mul (hn::Set (d, t[5]), x));
        a6 = hn::Add (a6, hn::Mul (hn::Set (d, t[6]), x));
        a7 = hn::Add (a7, hn::Mul (hn::Set (d, t[7]), x));
    }
    const V low = hn::Max (hn::Max (hn::Abs (a0), hn::Abs (a1)), hn::Max (hn::Abs (a2), hn::Abs (a3)));
    const V high = hn::Max (hn::Max (hn::Abs (a4), hn::Abs (a5)), hn::Max (hn::Abs (a6), hn::Abs (a7)));
    return hn::Max (hn::Abs (hn::LoadU (d, newest - kNewestToCentre)), hn::Max (low, high));
}

static void TruePeakWindows (const float* HWY_RESTRICT newest, size_t n, const TruePeakTaps& taps, float* HWY_RESTRICT peaks)
{
    const hn::ScalableTag<float> d;
    const size_t lanes = hn::Lanes (d);
    size_t i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU (hn::Max (hn::LoadU (d, peaks + i), windowPeaks (d, newest + i, taps)), d, peaks + i);
    for (; i < n; ++i)
        peaks[i] = std::max (peaks[i], windowPeak (newest + i, taps));
}

static float LargestMagnitude (const float* HWY_RESTRICT x, size_t n)
{
    const hn::ScalableTag<float> d;
    const size_t lanes = hn::Lanes (d);
    auto largest = hn::Zero (d);
    size_t i = 0;
    for (; i + lanes <= n; i += lanes)
        largest = hn::Max (largest, hn::Abs (hn::LoadU (d, x + i)));
    float result = hn::GetLane (hn::MaxOfLanes (d, largest));
    for (; i < n; ++i)
        result = std::max (result, std::abs (x[i]));
    return result;
}

static void SlidingMinimum (const float* HWY_RESTRICT line, size_t n, size_t window, float* HWY_RESTRICT out)
{
    const hn::ScalableTag<float> d;
    const size_t lanes = hn::Lanes (d);
    size_t i = 0;
    for (; i + 2 * lanes <= n; i += 2 * lanes)
    {
        auto m0 = hn::LoadU (d, line + i);
        auto m1 = hn::LoadU (d, line + i + lanes);
        for (size_t k = 1; k < window; ++k)
        {
            m0 = hn::Min (m0, hn::LoadU (d, line + i + k));
            m1 = hn::Min (m1, hn::LoadU (d, line + i + lanes + k));
        }
        hn::StoreU (m0, d, out + i);
        hn::StoreU (m1, d, out + i + lanes);
    }
    for (; i < n; ++i)
        out[i] = *std::min_element (line + i, line + i + window);
}
} // namespace HWY_NAMESPACE
} // namespace dsp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace dsp
{
HWY_EXPORT (TruePeakWindows);
HWY_EXPORT (SlidingMinimum);
HWY_EXPORT (LargestMagnitude);

float largestMagnitude (const float* x, size_t n) noexcept { return HWY_DYNAMIC_DISPATCH (LargestMagnitude) (x, n); }

void truePeakWindows (const float* newest, size_t n, const TruePeakTaps& taps, float* peaks) noexcept
{
    HWY_DYNAMIC_DISPATCH (TruePeakWindows) (newest, n, taps, peaks);
}

void slidingMinimum (const float* line, size_t n, size_t window, float* out) noexcept
{
    HWY_DYNAMIC_DISPATCH (SlidingMinimum) (line, n, window, out);
}
} // namespace dsp
#endif
