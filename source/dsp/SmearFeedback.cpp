// Compiled once per instruction set by Highway; the best one the CPU has is picked at run
// time, once per block. The loop itself is SmearLoop's (SmearStep-inl.h), within 1e-6
// relative of the per-sample loop.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/SmearFeedback.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "dsp/SmearStep-inl.h"

#include "dsp/SmearFeedback.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace dsp
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// `lanes` channels side by side, one per lane (lanes is 1 or 2).
template <class D>
HWY_INLINE void runLoop (D d, const float* const* in, float* const* out, size_t lanes, size_t n, const float* drive,
                         float lowpassCoeff, SmearMemory* memories)
{
    SmearLoop<D> loop (d, lanes, lowpassCoeff, memories);

    // One spare frame, as a full vector may be wider than the lanes in use.
    HWY_ALIGN float frames[(kSmearFramesPerPass + 1) * hn::MaxLanes (D())] = {};
    float inner[kSmearFramesPerPass], outer[kSmearFramesPerPass];
    const size_t stride = hn::Lanes (d);
    for (size_t start = 0; start < n; start += kSmearFramesPerPass)
    {
        const size_t count = std::min (kSmearFramesPerPass, n - start);
        for (size_t i = 0; i < count; ++i)
        {
            for (size_t c = 0; c < lanes; ++c)
                frames[i * stride + c] = in[c][start + i];
            inner[i] = smearInnerScale (drive[start + i]);
            outer[i] = smearOuterScale (drive[start + i]);
        }

        for (size_t i = 0; i < count; ++i)
        {
            const auto x = hn::LoadU (d, frames + i * stride);
            hn::StoreU (loop.step (d, x, inner[i], outer[i]), d, frames + i * stride);
        }

        for (size_t i = 0; i < count; ++i)
            for (size_t c = 0; c < lanes; ++c)
                out[c][start + i] = frames[i * stride + c];
    }

    loop.save (d, lanes, memories);
}

static void SmearBlock (const float* const* in, float* const* out, int numChannels, size_t n, const float* drive,
                 float lowpassCoeff, SmearMemory* memories)
{
    const hn::CappedTag<float, 2> pair;
    if (numChannels >= 2 && hn::Lanes (pair) >= 2)
    {
        runLoop (pair, in, out, 2, n, drive, lowpassCoeff, memories);
        return;
    }

    // One lane per channel: the same operations, so mono and stereo agree sample for sample.
    const hn::CappedTag<float, 1> single;
    for (int c = 0; c < numChannels && c < 2; ++c)
        runLoop (single, in + c, out + c, 1, n, drive, lowpassCoeff, memories + c);
}
} // namespace HWY_NAMESPACE
} // namespace dsp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace dsp
{
HWY_EXPORT (SmearBlock);

void smearFeedbackBlock (const float* const* in, float* const* out, int numChannels, size_t n, const float* drive,
                         float lowpassCoeff, SmearMemory* memories) noexcept
{
    HWY_DYNAMIC_DISPATCH (SmearBlock) (in, out, numChannels, n, drive, lowpassCoeff, memories);
}
} // namespace dsp
#endif
