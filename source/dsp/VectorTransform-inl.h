// Per-instruction-set code shared by the vector kernels; included once per target by a
// file that goes through hwy/foreach_target.h, after hwy/highway.h.
#if defined(HALCYRA_DSP_VECTOR_TRANSFORM_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef HALCYRA_DSP_VECTOR_TRANSFORM_INL_H_
#undef HALCYRA_DSP_VECTOR_TRANSFORM_INL_H_
#else
#define HALCYRA_DSP_VECTOR_TRANSFORM_INL_H_
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace dsp
{
namespace HWY_NAMESPACE
{
// Runs `op (d, v)` over whole vectors, then over the tail padded to one vector, so that
// the last few values go through exactly the same code as the rest. `out` may be `in`.
template <typename T, class Op>
HWY_INLINE void transform (const T* in, T* out, size_t n, Op op)
{
    namespace hn = hwy::HWY_NAMESPACE;
    using D = hn::ScalableTag<T>;
    const D d;
    const size_t lanes = hn::Lanes (d);
    size_t i = 0;
    // Two vectors a pass: their long chains of dependent steps interleave.
    for (; i + 2 * lanes <= n; i += 2 * lanes)
    {
        const auto a = op (d, hn::LoadU (d, in + i));
        const auto b = op (d, hn::LoadU (d, in + i + lanes));
        hn::StoreU (a, d, out + i);
        hn::StoreU (b, d, out + i + lanes);
    }
    for (; i + lanes <= n; i += lanes)
        hn::StoreU (op (d, hn::LoadU (d, in + i)), d, out + i);

    if (i < n)
    {
        HWY_ALIGN T tail[hn::MaxLanes (D())] = {};
        for (size_t j = i; j < n; ++j)
            tail[j - i] = in[j];
        hn::Store (op (d, hn::Load (d, tail)), d, tail);
        for (size_t j = i; j < n; ++j)
            out[j] = tail[j - i];
    }
}
} // namespace HWY_NAMESPACE
} // namespace dsp
HWY_AFTER_NAMESPACE();

#endif
