// Smear's loop one sample at a time, per instruction set, for the kernels that run it;
// included once per target by a file that goes through hwy/foreach_target.h, after
// hwy/highway.h.
#if defined(HALCYRA_DSP_SMEAR_STEP_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef HALCYRA_DSP_SMEAR_STEP_INL_H_
#undef HALCYRA_DSP_SMEAR_STEP_INL_H_
#else
#define HALCYRA_DSP_SMEAR_STEP_INL_H_
#endif

#include <hwy/highway.h>

#include "dsp/RationalTanh-inl.h"
#include "dsp/SmearFeedback.h"

HWY_BEFORE_NAMESPACE();
namespace dsp
{
namespace HWY_NAMESPACE
{
// The kernels' samples go in and out through buffers of lane-interleaved frames, filled
// and emptied outside the loop, this many at a time: assembling a vector from scalar
// stores inside it would stall its load behind them, and the loop waits on every sample
// already.
constexpr size_t kSmearFramesPerPass = 128;

// The loop's memories for `lanes` channels side by side, one per lane (lanes is 1 or 2).
// Its critical path is kept short: the drive's scalings come in from outside it (1.5 k in,
// (2/3) / k out, a multiplication in place of the division), the low-pass and the
// feedback sum run as multiply-adds, and the tanh is the rational one.
template <class D>
struct SmearLoop
{
    using V = hwy::HWY_NAMESPACE::Vec<D>;

    V feedback, lowpass;
    V coeff, oneMinusCoeff, feedbackShare;

    HWY_INLINE SmearLoop (D d, size_t lanes, float lowpassCoeff, const SmearMemory* memories)
    {
        namespace hn = hwy::HWY_NAMESPACE;
        HWY_ALIGN float lane[hn::MaxLanes (D())] = {};
        for (size_t c = 0; c < lanes; ++c)
            lane[c] = memories[c].feedback;
        feedback = hn::Load (d, lane);
        for (size_t c = 0; c < lanes; ++c)
            lane[c] = memories[c].lowpass;
        lowpass = hn::Load (d, lane);
        coeff = hn::Set (d, lowpassCoeff);
        oneMinusCoeff = hn::Set (d, 1.0f - lowpassCoeff);
        feedbackShare = hn::Set (d, SmearMemory::kFeedback);
    }

    // One sample: the input, the drive's scalings; returns the output.
    HWY_INLINE V step (D d, V x, float inner, float outer)
    {
        namespace hn = hwy::HWY_NAMESPACE;
        lowpass = hn::MulAdd (oneMinusCoeff, feedback, hn::Mul (coeff, lowpass));
        const auto u = hn::Mul (hn::Set (d, inner), hn::MulAdd (feedbackShare, lowpass, x));
        feedback = hn::Mul (rationalTanh (d, u), hn::Set (d, outer));
        return feedback;
    }

    HWY_INLINE void save (D d, size_t lanes, SmearMemory* memories) const
    {
        namespace hn = hwy::HWY_NAMESPACE;
        HWY_ALIGN float lane[hn::MaxLanes (D())] = {};
        hn::Store (feedback, d, lane);
        for (size_t c = 0; c < lanes; ++c)
            memories[c].feedback = lane[c];
        hn::Store (lowpass, d, lane);
        for (size_t c = 0; c < lanes; ++c)
            memories[c].lowpass = lane[c];
    }
};

// The drive's scalings of one sample, taken outside the loop.
HWY_INLINE float smearInnerScale (float drive) { return 1.5f * drive; }
HWY_INLINE float smearOuterScale (float drive) { return (2.0f / 3.0f) / drive; }
} // namespace HWY_NAMESPACE
} // namespace dsp
HWY_AFTER_NAMESPACE();

#endif
