// Compiled once per instruction set by Highway; the best one the CPU has is picked at run
// time. The build turns contraction off, so every target gives the plain loop's result.
#undef HWY_TARGET_INCLUDE
// Finds per-sample true peaks, a block's largest magnitude and a sliding minimum, each in full
// vectors first and then one value at a time for what is left. foreach_target includes the code
// again for each instruction set, and the HWY_ONCE part at the end is compiled a single time to
// hold the dispatch tables and the plain functions callers use. Nothing is kept between calls: the
// caller owns the arrays and supplies the extra samples the windows reach into.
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

// Handles the samples left over after the last full vector. Taps are added from j = 0 up as in
// windowPeaks, because float sums depend on order and a sample's peak must not change with its
// place in the block.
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
        // Lane k holds newest[k - j], so it sums the window that ends at newest[k]. With four
        // lanes and j = 1 the load covers newest[-1] to newest[2]; shifting by single samples is
        // why it is unaligned.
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

// Minima over doubling spans, then the window as two overlapping spans: a minimum does not
// mind counting a value twice, so every order gives the same result.
static void SlidingMinimum (const float* HWY_RESTRICT line, size_t n, size_t window, float* HWY_RESTRICT scratch,
                            float* HWY_RESTRICT out)
{
    const hn::ScalableTag<float> d;
    const size_t lanes = hn::Lanes (d);
    const size_t total = n + window - 1;
    const float* spans = line; // spans[i] = min of `span` values from i
    size_t span = 1;
    while (2 * span <= window)
    {
        const size_t count = total - (2 * span - 1);
        size_t i = 0;
        for (; i + lanes <= count; i += lanes)
            hn::StoreU (hn::Min (hn::LoadU (d, spans + i), hn::LoadU (d, spans + i + span)), d, scratch + i);
        for (; i < count; ++i)
            scratch[i] = std::min (spans[i], spans[i + span]);
        spans = scratch;
        span *= 2;
    }
    const size_t rest = window - span;
    size_t i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU (hn::Min (hn::LoadU (d, spans + i), hn::LoadU (d, spans + i + rest)), d, out + i);
    for (; i < n; ++i)
        out[i] = std::min (spans[i], spans[i + rest]);
}

static void PeakTargets (const float* HWY_RESTRICT peaks, const float* HWY_RESTRICT thresholds, size_t n,
                         float* HWY_RESTRICT targets)
{
    const hn::ScalableTag<float> d;
    const size_t lanes = hn::Lanes (d);
    size_t i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const auto p = hn::LoadU (d, peaks + i);
        const auto t = hn::LoadU (d, thresholds + i);
        hn::StoreU (hn::Div (t, hn::IfThenElse (hn::Gt (p, t), p, t)), d, targets + i);
    }
    for (; i < n; ++i)
        targets[i] = thresholds[i] / (peaks[i] > thresholds[i] ? peaks[i] : thresholds[i]);
}

// The exact sum of the average's ring after the value at line[newest] went in: slot k
// holds the one of the last `window` values whose ring index is k.
static double RingSum (const float* line, int newest, int window, int newestSlot)
{
    const int oldest = newest - window + 1;
    int p = oldest + (window - 1 - newestSlot); // the value in slot 0
    double exact = 0.0;
    for (int k = 0; k < window; ++k)
    {
        exact += (double) line[p];
        if (++p > newest)
            p = oldest;
    }
    return exact;
}

// The smoothed gains and running sums of samples from..n-1, from the values before
// `from`, without the end at unity (FollowGains finds where that applies). One-lane
// vectors, so every choice is a blend: on noise a branch would mispredict.
static void FollowFrom (size_t from, const float* HWY_RESTRICT held, size_t n, float release, int window,
                        int resumInterval, int ringIndex, int counter, float before, double sum,
                        float* HWY_RESTRICT line, double* HWY_RESTRICT sums)
{
    const hn::CappedTag<float, 1> d;
    const auto coefficient = hn::Set (d, release);
    auto smoothed = hn::Set (d, before);
    float* fresh = line + window;
    for (size_t i = from; i < n; ++i)
    {
        const auto h = hn::Set (d, held[i]);
        const auto released = hn::Add (smoothed, hn::Mul (hn::Sub (h, smoothed), coefficient));
        smoothed = hn::IfThenElse (hn::Lt (h, smoothed), h, released);
        const float value = hn::GetLane (smoothed);
        fresh[i] = value;

        sum += (double) value - (double) line[i];
        if (counter == resumInterval - 1)
        {
            counter = 0;
            const int slot = (int) ((ringIndex + (long long) i) % window);
            sum = RingSum (line, window + (int) i, window, slot);
        }
        else
        {
            ++counter;
        }
        sums[i] = sum;
    }
}

static float FollowGains (const float* HWY_RESTRICT held, size_t n, float release, int window, int resumInterval,
                          GainFollower* state, float* HWY_RESTRICT line, double* HWY_RESTRICT sums,
                          float* HWY_RESTRICT gains)
{
    float* fresh = line + window;
    FollowFrom (0, held, n, release, window, resumInterval, state->ringIndex, state->resumCounter, state->smoothed,
                state->sum, line, sums);

    // A release towards 1 that no longer moved the gain: that sample is 1 instead, and the
    // rest of the chunk follows from there. Rare, so checked after the fact, off the
    // recurrence's critical path.
    const hn::ScalableTag<float> d;
    const size_t floatLanes = hn::Lanes (d);
    const auto one = hn::Set (d, 1.0f);
    for (size_t i = 0; i < n; ++i)
    {
        // Whole vectors at a time while none of their samples can be one.
        if (i > 0 && i + floatLanes <= n)
        {
            const auto before = hn::LoadU (d, fresh + i - 1);
            const auto stalls = hn::And (hn::And (hn::Eq (hn::LoadU (d, held + i), one), hn::Ne (before, one)),
                                         hn::Eq (hn::LoadU (d, fresh + i), before));
            if (hn::AllFalse (d, stalls))
            {
                i += floatLanes - 1;
                continue;
            }
        }
        const float before = i == 0 ? state->smoothed : fresh[i - 1];
        if (! (held[i] == 1.0f && fresh[i] == before && before != 1.0f))
            continue;
        const int counter = (int) ((state->resumCounter + (long long) i) % resumInterval);
        const double sumBefore = i == 0 ? state->sum : sums[i - 1];
        // Restarted from a gain of 1 before it, sample i releases 1 + (1 - 1) * c: exactly 1.
        FollowFrom (i, held, n, release, window, resumInterval, state->ringIndex, counter, 1.0f, sumBefore, line, sums);
    }

    const hn::ScalableTag<double> dd;
    const hn::Rebind<float, decltype (dd)> df;
    const size_t lanes = hn::Lanes (dd);
    const auto oneDouble = hn::Set (dd, 1.0);
    const auto width = hn::Set (dd, (double) window);
    auto smallest = hn::Set (df, 1.0f);
    size_t i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const auto mean = hn::Div (hn::LoadU (dd, sums + i), width);
        const auto gain = hn::DemoteTo (df, hn::IfThenElse (hn::Lt (mean, oneDouble), mean, oneDouble));
        smallest = hn::Min (smallest, gain);
        hn::StoreU (gain, df, gains + i);
    }
    float least = hn::GetLane (hn::MinOfLanes (df, smallest));
    for (; i < n; ++i)
    {
        const double mean = sums[i] / (double) window;
        gains[i] = (float) (mean < 1.0 ? mean : 1.0);
        least = std::min (least, gains[i]);
    }

    state->smoothed = n > 0 ? fresh[n - 1] : state->smoothed;
    state->sum = n > 0 ? sums[n - 1] : state->sum;
    state->ringIndex = (int) ((state->ringIndex + (long long) n) % window);
    state->resumCounter = (int) ((state->resumCounter + (long long) n) % resumInterval);
    return least;
}
} // namespace HWY_NAMESPACE
} // namespace dsp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace dsp
{
HWY_EXPORT (TruePeakWindows);
HWY_EXPORT (SlidingMinimum);
HWY_EXPORT (PeakTargets);
HWY_EXPORT (FollowGains);
HWY_EXPORT (LargestMagnitude);

float largestMagnitude (const float* x, size_t n) noexcept { return HWY_DYNAMIC_DISPATCH (LargestMagnitude) (x, n); }

void truePeakWindows (const float* newest, size_t n, const TruePeakTaps& taps, float* peaks) noexcept
{
    HWY_DYNAMIC_DISPATCH (TruePeakWindows) (newest, n, taps, peaks);
}

void slidingMinimum (const float* line, size_t n, size_t window, float* scratch, float* out) noexcept
{
    HWY_DYNAMIC_DISPATCH (SlidingMinimum) (line, n, window, scratch, out);
}

void peakTargets (const float* peaks, const float* thresholds, size_t n, float* targets) noexcept
{
    HWY_DYNAMIC_DISPATCH (PeakTargets) (peaks, thresholds, n, targets);
}

float followGains (const float* held, size_t n, float release, int window, int resumInterval, GainFollower& state,
                   float* smoothed, double* sums, float* gains) noexcept
{
    return HWY_DYNAMIC_DISPATCH (FollowGains) (held, n, release, window, resumInterval, &state, smoothed, sums, gains);
}
} // namespace dsp
#endif
