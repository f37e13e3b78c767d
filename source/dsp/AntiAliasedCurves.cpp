// Compiled once per instruction set by Highway; the best one the CPU has is picked at run
// time. The antiderivatives keep the scalar formulas' order of operations (no fused
// multiply-adds of our own), so only Highway's exp, log1p and tanh set them apart from
// the per-sample saturators; the quotients are plain IEEE arithmetic and identical.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/AntiAliasedCurves.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <hwy/contrib/math/math-inl.h>

#include "dsp/RationalTanh-inl.h"
#include "dsp/VectorTransform-inl.h"

#include "dsp/AntiAliasedCurves.h"
#include "dsp/AntiAliasedSaturator.h"
#include "dsp/SaturationCurves.h"

#include <cmath>

HWY_BEFORE_NAMESPACE();
namespace dsp
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// ln cosh(v) for v ≥ 0 as v + log1p(exp(−2v)) − ln 2: no overflow, and the small-signal
// part survives for large v. The log1p is read as log(1 + e): e = exp(−2v) lies in (0, 1],
// so rounding 1 + e costs at most half a unit in the last place of 1, no more than the sum
// with ln 2 already resolves, and it spares the division that log1p's correction takes.
template <class D, class V>
HWY_INLINE V logCoshOfMagnitude (D d, V v)
{
    using T = hn::TFromD<D>;
    const V e = hn::Exp (d, hn::Mul (hn::Set (d, T (-2)), v));
    const V tail = hn::Log (d, hn::Add (hn::Set (d, T (1)), e));
    return hn::Sub (hn::Add (v, tail), hn::Set (d, T (kSaturationLn2)));
}

template <SoftCurve curve>
struct AntiderivativeOp
{
    template <class D, class V>
    HWY_INLINE V operator() (D d, V u) const
    {
        using T = hn::TFromD<D>;
        if constexpr (curve == SoftCurve::character)
            return hn::Mul (logCoshOfMagnitude (d, hn::Abs (hn::Mul (hn::Set (d, T (1.5)), u))),
                            hn::Set (d, T (1) / T (2.25))); // within a last place of the division

        if constexpr (curve == SoftCurve::asymmetric)
        {
            // ln cosh and tanh from one expm1: with m = expm1(−2|u|), ln cosh(u) is
            // |u| + log(2 + m) − ln 2 as above, and tanh(|u|) = −m / (2 + m), the form
            // Highway's tanh takes itself.
            const V v = hn::Abs (u);
            const V m = hn::Expm1 (d, hn::Mul (hn::Set (d, T (-2)), v));
            const V twoPlusM = hn::Add (hn::Set (d, T (2)), m);
            const V logCosh = hn::Sub (hn::Add (v, hn::Log (d, twoPlusM)), hn::Set (d, T (kSaturationLn2)));
            const V t = hn::CopySign (hn::Div (hn::Neg (m), twoPlusM), u);
            return hn::Add (logCosh, hn::Mul (hn::Set (d, T (kEvenHarmonicAmount)), hn::Sub (u, t)));
        }
        return logCoshOfMagnitude (d, hn::Abs (u));
    }
};

// The float curves take the rational tanh, the double ones Highway's.
template <class D, class V>
HWY_INLINE V tanhOf (D d, V u)
{
    if constexpr (sizeof (hn::TFromD<D>) == 4)
        return rationalTanh (d, u);
    else
        return hn::Tanh (d, u);
}

template <SoftCurve curve>
struct CurveOp
{
    template <class D, class V>
    HWY_INLINE V operator() (D d, V u) const
    {
        using T = hn::TFromD<D>;
        if constexpr (curve == SoftCurve::character)
            return hn::Mul (hn::Set (d, T (2.0) / T (3.0)), tanhOf (d, hn::Mul (hn::Set (d, T (1.5)), u)));

        const V t = tanhOf (d, u);
        if constexpr (curve == SoftCurve::asymmetric)
            return hn::Add (t, hn::Mul (hn::Mul (hn::Set (d, T (kEvenHarmonicAmount)), t), t));
        return t;
    }
};

template <template <SoftCurve> class Op, typename T>
static void transformWith (SoftCurve curve, const T* u, T* out, size_t n)
{
    switch (curve)
    {
        case SoftCurve::symmetric: transform (u, out, n, Op<SoftCurve::symmetric> {}); break;
        case SoftCurve::asymmetric: transform (u, out, n, Op<SoftCurve::asymmetric> {}); break;
        case SoftCurve::character: transform (u, out, n, Op<SoftCurve::character> {}); break;
    }
}

static void CurveD (SoftCurve curve, const double* u, double* out, size_t n) { transformWith<CurveOp> (curve, u, out, n); }
static void CurveF (SoftCurve curve, const float* u, float* out, size_t n) { transformWith<CurveOp> (curve, u, out, n); }

static void Antiderivative (SoftCurve curve, const double* u, double* out, size_t n)
{
    transformWith<AntiderivativeOp> (curve, u, out, n);
}

static void Quotients (SoftCurve curve, const double* HWY_RESTRICT u, double* HWY_RESTRICT out, size_t n, double& prevArg,
                double& prevAntiderivative)
{
    if (n == 0)
        return;

    Antiderivative (curve, u, out, n);
    const double lastAntiderivative = out[n - 1];

    // From the end backwards, so that each quotient still finds its predecessor's F in
    // `out` and no scratch buffer is needed.
    const hn::ScalableTag<double> d;
    const size_t lanes = hn::Lanes (d);
    const auto half = hn::Set (d, 0.5);
    const auto minStep = hn::Set (d, AntiAliasedSaturator::kMinStep);
    size_t end = n;
    while (end > lanes)
    {
        const size_t i = end - lanes;
        const auto step = hn::Sub (hn::LoadU (d, u + i), hn::LoadU (d, u + i - 1));
        const auto rise = hn::Sub (hn::LoadU (d, out + i), hn::LoadU (d, out + i - 1));
        hn::StoreU (hn::Add (hn::Div (rise, step), hn::Mul (half, step)), d, out + i);

        // Held or silent input: those lanes read the curve at the midpoint instead.
        if (! hn::AllTrue (d, hn::Gt (hn::Abs (step), minStep)))
            for (size_t j = i; j < end; ++j)
                if (! (std::abs (u[j] - u[j - 1]) > AntiAliasedSaturator::kMinStep))
                    out[j] = antiAliasedQuotient (curve, u[j], u[j - 1], 0.0, 0.0);
        end = i;
    }

    for (size_t j = end - 1; j >= 1; --j)
        out[j] = antiAliasedQuotient (curve, u[j], u[j - 1], out[j], out[j - 1]);
    out[0] = antiAliasedQuotient (curve, u[0], prevArg, out[0], prevAntiderivative);

    prevArg = u[n - 1];
    prevAntiderivative = lastAntiderivative;
}
} // namespace HWY_NAMESPACE
} // namespace dsp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace dsp
{
HWY_EXPORT (CurveD);
HWY_EXPORT (CurveF);
HWY_EXPORT (Antiderivative);
HWY_EXPORT (Quotients);

void softCurveBlock (SoftCurve curve, const double* u, double* out, size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (CurveD) (curve, u, out, n);
}

void softCurveBlock (SoftCurve curve, const float* u, float* out, size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (CurveF) (curve, u, out, n);
}

void antiderivativeBlock (SoftCurve curve, const double* u, double* out, size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (Antiderivative) (curve, u, out, n);
}

void antiAliasedCurveBlock (SoftCurve curve, const double* u, double* out, size_t n, double& prevArg,
                            double& prevAntiderivative) noexcept
{
    HWY_DYNAMIC_DISPATCH (Quotients) (curve, u, out, n, prevArg, prevAntiderivative);
}
} // namespace dsp
#endif
