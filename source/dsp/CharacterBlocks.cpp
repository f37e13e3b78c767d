// Compiled once per instruction set by Highway; the best one the CPU has is picked at run
// time. Every operation is a separate IEEE addition, multiplication, division or
// conversion, in the scalar formulas' order, and the tails run the scalar formulas
// themselves: the same bits on every target.
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target it builds, so the define has
// to come before that include and resolve to this very source.
#define HWY_TARGET_INCLUDE "dsp/CharacterBlocks.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "dsp/CharacterBlocks.h"

// Up to the matching HWY_AFTER_NAMESPACE, functions are compiled with the current target's
// instructions enabled; a kernel placed outside the pair could not use its vector operations.
HWY_BEFORE_NAMESPACE();
namespace dsp
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using DoubleTag = hn::ScalableTag<double>;
using FloatHalfTag = hn::Rebind<float, DoubleTag>; // as many floats as a double vector holds
using FloatTag = hn::ScalableTag<float>;

static void DivideByDrive (const double* HWY_RESTRICT num, const float* HWY_RESTRICT drive, double* out, size_t n)
{
    const DoubleTag d;
    const FloatHalfTag f;
    const size_t lanes = hn::Lanes (d);
    size_t i = 0;
    // Loads and stores are unaligned, so the arrays need no special alignment. The bound admits
    // only full vectors: with 4 lanes and n = 10 this loop covers 0 to 7 and the tail 8 and 9; n =
    // 0 runs neither loop.
    for (; i + lanes <= n; i += lanes)
        hn::StoreU (hn::Div (hn::LoadU (d, num + i), hn::PromoteTo (d, hn::LoadU (f, drive + i))), d, out + i);
    for (; i < n; ++i)
        out[i] = num[i] / (double) drive[i];
}

// The offset is the argument a zero input would get, kept so that PushDistortion can subtract it
// after the curve. With x = 0.25, level = 0.5 and drive = 2, bias is 0.25, args 1.0 and offsets
// 0.5.
static void PushArguments (const float* HWY_RESTRICT x, const float* HWY_RESTRICT level,
                           const float* HWY_RESTRICT drive, double* HWY_RESTRICT args,
                           double* HWY_RESTRICT offsets, size_t n)
{
    const DoubleTag d;
    const FloatHalfTag f;
    const size_t lanes = hn::Lanes (d);
    const auto half = hn::Set (d, 0.5);
    size_t i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const auto bias = hn::Mul (half, hn::PromoteTo (d, hn::LoadU (f, level + i)));
        const auto k = hn::PromoteTo (d, hn::LoadU (f, drive + i));
        // The bias is added before the multiplication; x · k + bias · k would round differently
        // from the tail.
        hn::StoreU (hn::Mul (hn::Add (hn::PromoteTo (d, hn::LoadU (f, x + i)), bias), k), d, args + i);
        hn::StoreU (hn::Mul (bias, k), d, offsets + i);
    }
    for (; i < n; ++i)
    {
        const double bias = 0.5 * (double) level[i];
        const double k = (double) drive[i];
        args[i] = ((double) x[i] + bias) * k;
        offsets[i] = bias * k;
    }
}

static void PushDistortion (const double* curved, const double* offsets, const float* HWY_RESTRICT drive,
                            const float* HWY_RESTRICT dry, double* out, size_t n)
{
    const DoubleTag d;
    const FloatHalfTag f;
    const size_t lanes = hn::Lanes (d);
    size_t i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const auto rise = hn::Sub (hn::LoadU (d, curved + i), hn::LoadU (d, offsets + i));
        const auto scaled = hn::Div (rise, hn::PromoteTo (d, hn::LoadU (f, drive + i)));
        hn::StoreU (hn::Sub (scaled, hn::PromoteTo (d, hn::LoadU (f, dry + i))), d, out + i);
    }
    for (; i < n; ++i)
        out[i] = (curved[i] - offsets[i]) / (double) drive[i] - (double) dry[i];
}

// Works in float throughout, so a vector holds twice as many samples as in the double kernels. The
// gain scales the finished mix: x = 1, y = 0.5, wet = 0.5 and gain = 2 give 2 · 0.75 = 1.5.
static void WetMix (float* HWY_RESTRICT x, const float* HWY_RESTRICT y, const float* HWY_RESTRICT wet,
                    const float* HWY_RESTRICT gain, size_t n)
{
    const FloatTag d;
    const size_t lanes = hn::Lanes (d);
    size_t i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const auto dry = hn::LoadU (d, x + i);
        const auto mixed = hn::Add (dry, hn::Mul (hn::LoadU (d, wet + i), hn::Sub (hn::LoadU (d, y + i), dry)));
        hn::StoreU (hn::Mul (hn::LoadU (d, gain + i), mixed), d, x + i);
    }
    for (; i < n; ++i)
        x[i] = gain[i] * (x[i] + wet[i] * (y[i] - x[i]));
}

// Weighting both sides separately makes the ends exact for finite samples: blend 1 yields y and
// blend 0 yields x, whereas WetMix's x + (y − x) can round.
static void BlendMix (float* HWY_RESTRICT x, const float* HWY_RESTRICT y, const float* HWY_RESTRICT blend, size_t n)
{
    const FloatTag d;
    const size_t lanes = hn::Lanes (d);
    const auto one = hn::Set (d, 1.0f);
    size_t i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const auto b = hn::LoadU (d, blend + i);
        const auto wetPart = hn::Mul (b, hn::LoadU (d, y + i));
        hn::StoreU (hn::Add (wetPart, hn::Mul (hn::Sub (one, b), hn::LoadU (d, x + i))), d, x + i);
    }
    for (; i < n; ++i)
        x[i] = blend[i] * y[i] + (1.0f - blend[i]) * x[i];
}
} // namespace HWY_NAMESPACE
} // namespace dsp
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace dsp
{
// Each export builds a table of the kernel's per-target versions, which the wrappers below index
// at run time. It belongs in the HWY_ONCE section, since repeating it in every target pass would
// define the table again.
HWY_EXPORT (DivideByDrive);
HWY_EXPORT (PushArguments);
HWY_EXPORT (PushDistortion);
HWY_EXPORT (WetMix);
HWY_EXPORT (BlendMix);

void divideByDrive (const double* num, const float* drive, double* out, size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (DivideByDrive) (num, drive, out, n);
}

void pushArguments (const float* x, const float* level, const float* drive, double* args, double* offsets,
                    size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (PushArguments) (x, level, drive, args, offsets, n);
}

void pushDistortion (const double* curved, const double* offsets, const float* drive, const float* dry, double* out,
                     size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (PushDistortion) (curved, offsets, drive, dry, out, n);
}

void wetMix (float* x, const float* y, const float* wet, const float* gain, size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (WetMix) (x, y, wet, gain, n);
}

void blendMix (float* x, const float* y, const float* blend, size_t n) noexcept
{
    HWY_DYNAMIC_DISPATCH (BlendMix) (x, y, blend, n);
}
} // namespace dsp
#endif
