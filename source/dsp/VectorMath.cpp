// Compiled once per instruction set by Highway; the best one the CPU has is picked at run
// time. The functions are Highway's own (contrib/math), but for the float tanh, a rational
// fit of our own; their results may differ from the C library's by a few units in the last
// place, and from one instruction set to the next where one has fused multiply-adds and
// the other has not.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/VectorMath.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <hwy/contrib/math/math-inl.h>

#include "dsp/RationalTanh-inl.h"
#include "dsp/VectorTransform-inl.h"

#include "dsp/VectorMath.h"

#include <limits>

HWY_BEFORE_NAMESPACE();
namespace dsp
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// Highway's exp and logs are valid inside their ranges only. These give what the C library
// gives at the edges and outside, so that a value gone bad stays NaN and the stages'
// checks for non-finite state still see it.
// Highway's exp leaves its range (+104 in float, +706 in double) before the C library's
// overflows: further out, exp(x) is read as exp(x/2)², and as +inf where even that would
// leave the range.
template <typename T>
constexpr T kLargeExp = sizeof (T) == 4 ? T (80) : T (700);

template <class D, class V>
HWY_INLINE V expOfLarge (D d, V x)
{
    using T = hn::TFromD<D>;
    const V half = hn::Exp (d, hn::Mul (x, hn::Set (d, T (0.5))));
    return hn::IfThenElse (hn::Gt (x, hn::Set (d, T (2) * kLargeExp<T>)),
                           hn::Set (d, std::numeric_limits<T>::infinity()), hn::Mul (half, half));
}

template <class D, class V>
HWY_INLINE V withLargeExp (D d, V x, V result)
{
    using T = hn::TFromD<D>;
    const auto large = hn::Gt (x, hn::Set (d, kLargeExp<T>));
    return hn::AllFalse (d, large) ? result : hn::IfThenElse (large, expOfLarge (d, x), result);
}

template <class D, class V>
HWY_INLINE V expWithEdges (D d, V x)
{
    return hn::IfThenElse (hn::IsNaN (x), x, withLargeExp (d, x, hn::Exp (d, x)));
}

// exp(x) − 1 is exp(x) this far out.
template <class D, class V>
HWY_INLINE V expm1WithEdges (D d, V x)
{
    return withLargeExp (d, x, hn::Expm1 (d, x));
}

// A log's result at the edges of its domain, which starts at `lowest` (0 for log, −1 for
// log1p): −inf there, +inf at +inf, NaN below it and for NaN.
template <class D, class V>
HWY_INLINE V withLogEdges (D d, V x, V lowest, V result)
{
    using T = hn::TFromD<D>;
    const V infinity = hn::Set (d, std::numeric_limits<T>::infinity());
    result = hn::IfThenElse (hn::Eq (x, lowest), hn::Neg (infinity), result);
    result = hn::IfThenElse (hn::Eq (x, infinity), infinity, result);
    return hn::IfThenElse (hn::Ge (x, lowest), result, hn::Set (d, std::numeric_limits<T>::quiet_NaN()));
}

template <class D, class V>
HWY_INLINE V logWithEdges (D d, V x)
{
    return withLogEdges (d, x, hn::Zero (d), hn::Log (d, x));
}

template <class D, class V>
HWY_INLINE V log1pWithEdges (D d, V x)
{
    using T = hn::TFromD<D>;
    return withLogEdges (d, x, hn::Set (d, T (-1)), hn::Log1p (d, x));
}

// One of the functions, picked at compile time.
enum class Function
{
    exp,
    expm1,
    log,
    log1p,
    tanh
};

template <Function function>
struct Elementwise
{
    template <class D, class V>
    HWY_INLINE V operator() (D d, V x) const
    {
        if constexpr (function == Function::exp)
            return expWithEdges (d, x);
        else if constexpr (function == Function::expm1)
            return expm1WithEdges (d, x);
        else if constexpr (function == Function::log)
            return logWithEdges (d, x);
        else if constexpr (function == Function::log1p)
            return log1pWithEdges (d, x);
        else if constexpr (sizeof (hn::TFromD<D>) == 4)
            return rationalTanh (d, x);
        else
            return hn::Tanh (d, x);
    }
};

// The same constants and the same order of operations as dsp::gainToDb and dsp::dbToGain.
constexpr float kDbPerNeper = 8.685889f;
constexpr float kNeperPerDb = 0.115129255f;

struct GainToDbOp
{
    float floor;

    template <class D, class V>
    HWY_INLINE V operator() (D d, V x) const
    {
        // x < floor ? floor : x, as std::max reads it: a NaN level stays NaN.
        const auto floored = hn::IfThenElse (hn::Lt (x, hn::Set (d, floor)), hn::Set (d, floor), x);
        return hn::Mul (hn::Set (d, kDbPerNeper), logWithEdges (d, floored));
    }
};

struct DbToGainOp
{
    template <class D, class V>
    HWY_INLINE V operator() (D d, V x) const
    {
        return expWithEdges (d, hn::Mul (x, hn::Set (d, kNeperPerDb)));
    }
};

static void ExpF (const float* in, float* out, size_t n) { transform (in, out, n, Elementwise<Function::exp> {}); }
static void ExpD (const double* in, double* out, size_t n) { transform (in, out, n, Elementwise<Function::exp> {}); }
static void Expm1F (const float* in, float* out, size_t n) { transform (in, out, n, Elementwise<Function::expm1> {}); }
static void Expm1D (const double* in, double* out, size_t n) { transform (in, out, n, Elementwise<Function::expm1> {}); }
static void LogF (const float* in, float* out, size_t n) { transform (in, out, n, Elementwise<Function::log> {}); }
static void LogD (const double* in, double* out, size_t n) { transform (in, out, n, Elementwise<Function::log> {}); }
static void Log1pF (const float* in, float* out, size_t n) { transform (in, out, n, Elementwise<Function::log1p> {}); }
static void Log1pD (const double* in, double* out, size_t n) { transform (in, out, n, Elementwise<Function::log1p> {}); }
static void TanhF (const float* in, float* out, size_t n) { transform (in, out, n, Elementwise<Function::tanh> {}); }
static void TanhD (const double* in, double* out, size_t n) { transform (in, out, n, Elementwise<Function::tanh> {}); }
static void GainToDb (const float* in, float* out, size_t n, float floor) { transform (in, out, n, GainToDbOp { floor }); }
static void DbToGain (const float* in, float* out, size_t n) { transform (in, out, n, DbToGainOp {}); }
} // namespace HWY_NAMESPACE
} // namespace dsp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace dsp
{
HWY_EXPORT (ExpF);
HWY_EXPORT (ExpD);
HWY_EXPORT (Expm1F);
HWY_EXPORT (Expm1D);
HWY_EXPORT (LogF);
HWY_EXPORT (LogD);
HWY_EXPORT (Log1pF);
HWY_EXPORT (Log1pD);
HWY_EXPORT (TanhF);
HWY_EXPORT (TanhD);
HWY_EXPORT (GainToDb);
HWY_EXPORT (DbToGain);

void vectorExp (const float* in, float* out, size_t n) noexcept { HWY_DYNAMIC_DISPATCH (ExpF) (in, out, n); }
void vectorExp (const double* in, double* out, size_t n) noexcept { HWY_DYNAMIC_DISPATCH (ExpD) (in, out, n); }
void vectorExpm1 (const float* in, float* out, size_t n) noexcept { HWY_DYNAMIC_DISPATCH (Expm1F) (in, out, n); }
void vectorExpm1 (const double* in, double* out, size_t n) noexcept { HWY_DYNAMIC_DISPATCH (Expm1D) (in, out, n); }
void vectorLog (const float* in, float* out, size_t n) noexcept { HWY_DYNAMIC_DISPATCH (LogF) (in, out, n); }
void vectorLog (const double* in, double* out, size_t n) noexcept { HWY_DYNAMIC_DISPATCH (LogD) (in, out, n); }
void vectorLog1p (const float* in, float* out, size_t n) noexcept { HWY_DYNAMIC_DISPATCH (Log1pF) (in, out, n); }
void vectorLog1p (const double* in, double* out, size_t n) noexcept { HWY_DYNAMIC_DISPATCH (Log1pD) (in, out, n); }
void vectorTanh (const float* in, float* out, size_t n) noexcept { HWY_DYNAMIC_DISPATCH (TanhF) (in, out, n); }
void vectorTanh (const double* in, double* out, size_t n) noexcept { HWY_DYNAMIC_DISPATCH (TanhD) (in, out, n); }

void vectorGainToDb (const float* gain, float* db, size_t n, float floor) noexcept
{
    HWY_DYNAMIC_DISPATCH (GainToDb) (gain, db, n, floor);
}

void vectorDbToGain (const float* db, float* gain, size_t n) noexcept { HWY_DYNAMIC_DISPATCH (DbToGain) (db, gain, n); }
} // namespace dsp
#endif
