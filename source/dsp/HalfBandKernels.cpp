// Compiled once per instruction set by Highway; the best one the CPU has is picked at run
// time. Multiplies and adds stay separate operations (the build turns contraction off), so
// every target gives the plain loop's result.
#undef HWY_TARGET_INCLUDE
// Highway's foreach_target.h includes the file named here again for each further instruction set,
// so this path must follow the file if it is moved or renamed. The code between
// HWY_BEFORE_NAMESPACE and HWY_AFTER_NAMESPACE is what gets repeated, every pass in its own
// HWY_NAMESPACE.
#define HWY_TARGET_INCLUDE "dsp/HalfBandKernels.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "dsp/HalfBandKernels.h"

HWY_BEFORE_NAMESPACE();
namespace dsp
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// One output the plain way, for the samples left over after the vectors.
inline float foldedSum (const float* HWY_RESTRICT line, const FoldedHalfBand& filter)
{
    // The pairs close in on the middle: with numTaps = 2 the span is 3, so q = 0 adds line[0] and
    // line[3], and q = 1 adds line[1] and line[2]. With no taps the span wraps round, but the loop
    // does not run and the sum is zero.
    const size_t span = filter.span();
    float sum = 0.0f;
    for (size_t q = 0; q < filter.numTaps; ++q)
        sum += (line[q] + line[span - q]) * filter.taps[q];
    return sum;
}

// The folded sums of four vectors of consecutive outputs at once: four independent chains
// of additions, so that one tap's adds overlap the next one's instead of waiting on them.
template <class D, class V = hn::Vec<D>>
HWY_INLINE void foldedSums4 (D d, const float* HWY_RESTRICT line, const FoldedHalfBand& filter, V& s0, V& s1, V& s2,
                             V& s3)
{
    // Lane j of vector k ends up holding output k * lanes + j, so with 8 lanes, lane 3 of s2 is
    // output 19. The furthest read is line[span + 4 * lanes - 1], hence the callers enter only
    // while four whole vectors of outputs remain.
    const size_t lanes = hn::Lanes (d);
    const size_t span = filter.span();
    s0 = s1 = s2 = s3 = hn::Zero (d);
    for (size_t q = 0; q < filter.numTaps; ++q)
    {
        const V tap = hn::Set (d, filter.taps[q]);
        const float* older = line + q;
        const float* newer = line + span - q;
        // Add the pair, multiply by the tap, add to the sum: the same order as foldedSum.
        // Floating-point addition is not associative, so regrouping here would make a sample's
        // value depend on whether it fell in a vector or in the leftovers.
        s0 = hn::Add (s0, hn::Mul (hn::Add (hn::LoadU (d, older), hn::LoadU (d, newer)), tap));
        s1 = hn::Add (s1, hn::Mul (hn::Add (hn::LoadU (d, older + lanes), hn::LoadU (d, newer + lanes)), tap));
        s2 = hn::Add (s2, hn::Mul (hn::Add (hn::LoadU (d, older + 2 * lanes), hn::LoadU (d, newer + 2 * lanes)), tap));
        s3 = hn::Add (s3, hn::Mul (hn::Add (hn::LoadU (d, older + 3 * lanes), hn::LoadU (d, newer + 3 * lanes)), tap));
    }
}

// The same sums for a single vector of outputs, used once fewer than four vectors are left.
template <class D, class V = hn::Vec<D>>
HWY_INLINE V foldedSums1 (D d, const float* HWY_RESTRICT line, const FoldedHalfBand& filter)
{
    const size_t span = filter.span();
    V sum = hn::Zero (d);
    for (size_t q = 0; q < filter.numTaps; ++q)
        sum = hn::Add (sum, hn::Mul (hn::Add (hn::LoadU (d, line + q), hn::LoadU (d, line + span - q)),
                                     hn::Set (d, filter.taps[q])));
    return sum;
}

void Interpolate (const float* HWY_RESTRICT line, float* HWY_RESTRICT out, size_t n, const FoldedHalfBand& filter)
{
    const hn::ScalableTag<float> d;
    const size_t lanes = hn::Lanes (d);
    const auto centre = hn::Set (d, filter.centre);
    // The centre tap meets the sample numTaps places into the window. With numTaps = 2 the full
    // filter has 7 taps and its centre at 3, so output 2i + 1 takes line[i + 2] while output 2i
    // sums line[i] to line[i + 3].
    const float* centreLine = line + filter.numTaps;
    size_t i = 0;

    // Three loops share i and cover the block without overlap: with 8 lanes and n = 45, this one
    // makes outputs 0 to 31, the next 32 to 39 and the scalar one 40 to 44.
    for (; i + 4 * lanes <= n; i += 4 * lanes)
    {
        hn::Vec<decltype (d)> s0, s1, s2, s3;
        foldedSums4 (d, line + i, filter, s0, s1, s2, s3);
        // Interleaving puts the folded sums at even positions and the scaled centre samples at odd
        // ones. Two values leave for every input, which is why the output offset is doubled.
        hn::StoreInterleaved2 (s0, hn::Mul (hn::LoadU (d, centreLine + i), centre), d, out + 2 * i);
        hn::StoreInterleaved2 (s1, hn::Mul (hn::LoadU (d, centreLine + i + lanes), centre), d, out + 2 * (i + lanes));
        hn::StoreInterleaved2 (s2, hn::Mul (hn::LoadU (d, centreLine + i + 2 * lanes), centre), d,
                               out + 2 * (i + 2 * lanes));
        hn::StoreInterleaved2 (s3, hn::Mul (hn::LoadU (d, centreLine + i + 3 * lanes), centre), d,
                               out + 2 * (i + 3 * lanes));
    }

    for (; i + lanes <= n; i += lanes)
        hn::StoreInterleaved2 (foldedSums1 (d, line + i, filter), hn::Mul (hn::LoadU (d, centreLine + i), centre), d,
                               out + 2 * i);

    for (; i < n; ++i)
    {
        out[2 * i] = foldedSum (line + i, filter);
        out[2 * i + 1] = centreLine[i] * filter.centre;
    }
}

void Decimate (const float* HWY_RESTRICT evenLine, const float* HWY_RESTRICT oddLine, float* HWY_RESTRICT out, size_t n,
               const FoldedHalfBand& filter)
{
    const hn::ScalableTag<float> d;
    const size_t lanes = hn::Lanes (d);
    const auto centre = hn::Set (d, filter.centre);
    size_t i = 0;

    for (; i + 4 * lanes <= n; i += 4 * lanes)
    {
        hn::Vec<decltype (d)> s0, s1, s2, s3;
        foldedSums4 (d, evenLine + i, filter, s0, s1, s2, s3);
        // The odd line is read at i without an offset, because the caller has already delayed it
        // by numTaps samples. The centre product joins after the folded sum is complete, as in the
        // scalar loop below.
        hn::StoreU (hn::Add (s0, hn::Mul (hn::LoadU (d, oddLine + i), centre)), d, out + i);
        hn::StoreU (hn::Add (s1, hn::Mul (hn::LoadU (d, oddLine + i + lanes), centre)), d, out + i + lanes);
        hn::StoreU (hn::Add (s2, hn::Mul (hn::LoadU (d, oddLine + i + 2 * lanes), centre)), d, out + i + 2 * lanes);
        hn::StoreU (hn::Add (s3, hn::Mul (hn::LoadU (d, oddLine + i + 3 * lanes), centre)), d, out + i + 3 * lanes);
    }

    for (; i + lanes <= n; i += lanes)
        hn::StoreU (hn::Add (foldedSums1 (d, evenLine + i, filter), hn::Mul (hn::LoadU (d, oddLine + i), centre)), d,
                    out + i);

    for (; i < n; ++i)
        out[i] = foldedSum (evenLine + i, filter) + oddLine[i] * filter.centre;
}

void SplitPhases (const float* HWY_RESTRICT interleaved, float* HWY_RESTRICT even, float* HWY_RESTRICT odd, size_t n)
{
    const hn::ScalableTag<float> d;
    const size_t lanes = hn::Lanes (d);
    size_t i = 0;

    // One step consumes 2 * lanes interleaved samples and fills one vector per phase, so the
    // condition on n pairs also bounds the read.
    for (; i + lanes <= n; i += lanes)
    {
        hn::Vec<decltype (d)> evens, odds;
        hn::LoadInterleaved2 (d, interleaved + 2 * i, evens, odds);
        hn::StoreU (evens, d, even + i);
        hn::StoreU (odds, d, odd + i);
    }

    for (; i < n; ++i)
    {
        even[i] = interleaved[2 * i];
        odd[i] = interleaved[2 * i + 1];
    }
}
} // namespace HWY_NAMESPACE
} // namespace dsp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace dsp
{
// The export tables list every compiled version of a kernel. They belong under HWY_ONCE, since
// repeating them on each pass would define them again.
HWY_EXPORT (Interpolate);
HWY_EXPORT (Decimate);
HWY_EXPORT (SplitPhases);

// The kernels take restrict pointers although this signature does not show it, so `out` must not
// overlap `line` or the filter's taps.
void halfBandInterpolate (const float* line, float* out, size_t n, const FoldedHalfBand& filter) noexcept
{
    HWY_DYNAMIC_DISPATCH (Interpolate) (line, out, n, filter);
}

void halfBandDecimate (const float* evenLine, const float* oddLine, float* out, size_t n,
                       const FoldedHalfBand& filter) noexcept
{
    // Dispatch happens once per call, not per sample, so its cost is spread over the block.
    HWY_DYNAMIC_DISPATCH (Decimate) (evenLine, oddLine, out, n, filter);
}

void splitPhases (const float* interleaved, float* even, float* odd, size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (SplitPhases) (interleaved, even, odd, n);
}
} // namespace dsp
#endif
