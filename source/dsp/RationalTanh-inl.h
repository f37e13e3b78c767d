// Per-instruction-set tanh for the float kernels; included once per target by a file that
// goes through hwy/foreach_target.h, after hwy/highway.h.
#if defined(HALCYRA_DSP_RATIONAL_TANH_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef HALCYRA_DSP_RATIONAL_TANH_INL_H_
#undef HALCYRA_DSP_RATIONAL_TANH_INL_H_
#else
#define HALCYRA_DSP_RATIONAL_TANH_INL_H_
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace dsp
{
namespace HWY_NAMESPACE
{
// tanh(x) in float as x · P(x²) / Q(x²), a rational fit of degree 4 over 4 in x² on
// |x| < 9, within 4e-7 relative of the exact value there (libm's float tanh is within
// 6e-8 of it), and ±1 beyond, where tanh is within 3e-8 of 1. P(0) = 1, so a tiny x comes
// back as itself, −0 as −0; NaN stays NaN, ±inf gives ±1.
//
// It is the Smear loop's tanh: the loop waits on every sample, and this has no range
// reduction and one division, where exp-based forms chain an expm1 into a division.
// The polynomials run in Estrin's order to shorten that wait further.
template <class D, class V>
HWY_INLINE V rationalTanh (D d, V x)
{
    namespace hn = hwy::HWY_NAMESPACE;
    static_assert (sizeof (hn::TFromD<D>) == 4, "a float fit");

    const V s = hn::Mul (x, x);
    const V s2 = hn::Mul (s, s);
    const V s4 = hn::Mul (s2, s2);

    const V pLow = hn::MulAdd (s, hn::Set (d, 1.3383993188005458e-01f), hn::Set (d, 1.0f));
    const V pHigh = hn::MulAdd (s, hn::Set (d, 2.0661517315232593e-05f), hn::Set (d, 3.4990113410075965e-03f));
    const V p = hn::MulAdd (s4, hn::Set (d, 1.3420197721766142e-08f), hn::MulAdd (s2, pHigh, pLow));

    const V qLow = hn::MulAdd (s, hn::Set (d, 4.6717314677933236e-01f), hn::Set (d, 1.0f));
    const V qHigh = hn::MulAdd (s, hn::Set (d, 3.2910633867703104e-04f), hn::Set (d, 2.5890264599158407e-02f));
    const V q = hn::MulAdd (s4, hn::Set (d, 7.8048775069955965e-07f), hn::MulAdd (s2, qHigh, qLow));

    const V ratio = hn::Div (hn::Mul (x, p), q);
    const auto saturated = hn::Ge (hn::Abs (x), hn::Set (d, 9.0f));
    return hn::IfThenElse (saturated, hn::CopySign (hn::Set (d, 1.0f), x), ratio);
}
} // namespace HWY_NAMESPACE
} // namespace dsp
HWY_AFTER_NAMESPACE();

#endif
