// Compiled once per instruction set by Highway, which picks the widest one the CPU has at
// run time. The blur's loops are plain C++ that the compiler vectorises for each set; the
// tone map, fade and lit-stretch searches are written in Highway's vector operations. With
// contraction off, IEEE square roots and every comparison spelled as the scalar code
// makes it, all sets give the same bytes.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "displays/PhosphorKernels.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "displays/PhosphorKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace ui::phosphor
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

constexpr int kRadius = kBlurRadius;
constexpr double kNorm = 1.0 / (2 * kRadius + 1);

// What each output column adds to the running sum of its row: the cell entering the
// window less the one leaving it, edges replicated. Apart from the edges the cells are
// contiguous, which vectorises.
void WindowSteps (const float* in, double* steps, int width, int left, int right)
{
    const int first = std::max (left, kRadius);
    const int last = std::min (right, width - kRadius - 2);
    const auto step = [&] (int j) {
        steps[j] = (double) in[std::min (j + kRadius + 1, width - 1)] - (double) in[std::max (j - kRadius, 0)];
    };
    for (int j = left; j <= right && j < first; ++j)
        step (j);
    for (int j = first; j <= last; ++j)
        steps[j] = (double) in[j + kRadius + 1] - (double) in[j - kRadius];
    for (int j = std::max (first, last + 1); j <= right; ++j)
        step (j);
}

// The horizontal pass over up to four rows: a running sum over the window. A running sum
// over zeros stays exactly zero, so starting it at the first output column gives the sums a
// start at the left edge would. The sum's additions are a chain that must keep its order;
// everything around them (the steps, the scaling to the output) runs in vectors, and four
// rows' chains side by side keep each other's latency hidden.
void BlurRows (const float* const* in, float* const* out, int count, double* scratch, int width, int left, int right)
{
    constexpr int kLanes = kBlurBatch;
    double* steps[kLanes];
    double* sums[kLanes];
    for (int q = 0; q < kLanes; ++q)
    {
        steps[q] = scratch + 2 * q * width;
        sums[q] = steps[q] + width;
    }

    const int lanes = std::min (kLanes, count);
    double sum[kLanes] {};
    for (int q = 0; q < lanes; ++q)
    {
        for (int t = -kRadius; t <= kRadius; ++t)
            sum[q] += in[q][std::clamp (left + t, 0, width - 1)];
        WindowSteps (in[q], steps[q], width, left, right);
    }
    if (lanes == kLanes)
    {
        for (int j = left; j <= right; ++j)
            for (int q = 0; q < kLanes; ++q)
            {
                sums[q][j] = sum[q];
                sum[q] += steps[q][j];
            }
    }
    else
    {
        for (int q = 0; q < lanes; ++q)
            for (int j = left; j <= right; ++j)
            {
                sums[q][j] = sum[q];
                sum[q] += steps[q][j];
            }
    }
    for (int q = 0; q < lanes; ++q)
    {
        float* o = out[q];
        const double* s = sums[q];
        for (int j = left; j <= right; ++j)
            o[j] = (float) (s[j] * kNorm);
    }
}

void StartColumns (const float* const* window, double* sums, int left, int right)
{
    std::fill (sums + left, sums + right + 1, 0.0);
    for (int t = 0; t < 2 * kRadius + 1; ++t)
    {
        const float* line = window[t];
        for (int j = left; j <= right; ++j)
            sums[j] += line[j];
    }
}

void BlurColumnRow (const float* entering, const float* leaving, double* sums, float* out, int left, int right)
{
    for (int j = left; j <= right; ++j)
    {
        out[j] = (float) (sums[j] * kNorm);
        sums[j] += (double) entering[j] - (double) leaving[j];
    }
}

void FadeCells (float* cells, int count, float f, float negligible, int& first, int& last)
{
    const hn::ScalableTag<float> d;
    const int lanes = (int) hn::Lanes (d);
    const auto factor = hn::Set (d, f);
    const auto floor = hn::Set (d, negligible);
    // Only which vectors keep something is noted on the way; a kept cell is stored as it is
    // and a dropped one as 0, below the floor, so the first and last kept cells are found
    // afterwards from those two vectors alone.
    int firstVector = -1, lastVector = -1;
    int x = 0;
    for (; x + lanes <= count; x += lanes)
    {
        const auto faded = hn::Mul (hn::LoadU (d, cells + x), factor);
        const auto keep = hn::Ge (faded, floor);
        hn::StoreU (hn::IfThenElseZero (keep, faded), d, cells + x);
        if (hn::AllFalse (d, keep))
            continue;
        firstVector = firstVector < 0 ? x : firstVector;
        lastVector = x;
    }
    first = last = -1;
    if (firstVector >= 0)
    {
        first = firstVector + (int) hn::FindFirstTrue (d, hn::Ge (hn::LoadU (d, cells + firstVector), floor));
        for (int k = lanes - 1; k >= 0; --k)
            if (cells[lastVector + k] >= negligible)
            {
                last = lastVector + k;
                break;
            }
    }
    for (; x < count; ++x)
    {
        const float faded = cells[x] * f;
        const bool keep = faded >= negligible;
        cells[x] = keep ? faded : 0.0f;
        if (keep)
        {
            first = first < 0 ? x : first;
            last = x;
        }
    }
}

// The tone table entry of each energy: NaN and non-positive energies read entry 0, the
// rest the entry at the square root of the energy over the table's range. std::max and
// std::min spelled out as their comparisons, so NaN goes where they send it. The range is
// a power of two, so multiplying by its inverse rounds exactly as dividing by it does.
// Most vectors of a trace's raw energy, of the fading rest of a field, and of a red field
// where nothing is out of phase stay below the table's first step: they skip the square
// roots.
template <class D, class V>
HWY_INLINE hn::Vec<hn::RebindToSigned<D>> ToneIndex (D d, const ToneTables& tables, V energy)
{
    const hn::RebindToSigned<D> di;
    if (hn::AllFalse (d, hn::Ge (energy, hn::Set (d, tables.firstStep)))) // NaN reads entry 0 too
        return hn::Zero (di);
    const auto zero = hn::Zero (d);
    const auto lit = hn::Lt (zero, energy);
    const auto top = hn::Set (d, tables.maxEnergy);
    const auto positive = hn::IfThenElseZero (lit, energy);
    const auto clamped = hn::IfThenElse (hn::Lt (top, positive), top, positive);
    const auto scaled = hn::Add (hn::Mul (hn::Sqrt (hn::Mul (clamped, hn::Set (d, 1.0f / tables.maxEnergy))),
                                          hn::Set (d, (float) (tables.size - 1))),
                                 hn::Set (d, 0.5f));
    return hn::Min (hn::ConvertTo (di, scaled), hn::Set (di, tables.size - 1));
}

// Table entries for a vector of indices. Away from the trace's core most indices are small
// (the halo has no core, the fading rest of a trace little), and then the table's first
// entries, a few vectors of them, serve as tables of their own instead of a gather.
constexpr int kSmallTableVectors = 4;

template <class D, class VI>
HWY_INLINE hn::Vec<D> Lookup (D d, const float* table, VI index)
{
    const hn::RebindToSigned<D> di;
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    // AVX-512 picks from the 32 entries of two registers in one instruction, by the low five
    // bits of each index: the halo's glow, mostly below entry 128, needs no gather. A vector
    // within the first 16 entries takes this way too, through the first pair: whether a
    // trace's vector stays within them changes from one vector to the next as the trace
    // moves, and a test that guesses it wrong costs more than the picks it would save.
    constexpr int kPairEntries = 32, kPairs = 4;
    if (hn::AllTrue (di, hn::Lt (index, hn::Set (di, kPairs * kPairEntries))))
    {
        const auto pick = [&] (int pair) {
            return hn::Vec<D> { _mm512_permutex2var_ps (_mm512_loadu_ps (table + pair * kPairEntries), index.raw,
                                                        _mm512_loadu_ps (table + pair * kPairEntries + 16)) };
        };
        auto entry = pick (0);
        for (int pair = 1; pair < kPairs; ++pair)
        {
            if (hn::AllFalse (di, hn::Gt (index, hn::Set (di, pair * kPairEntries - 1))))
                break;
            entry = hn::IfThenElse (hn::RebindMask (d, hn::Gt (index, hn::Set (di, pair * kPairEntries - 1))), pick (pair),
                                    entry);
        }
        return entry;
    }
#else
    const int lanes = (int) hn::Lanes (d);
    if (hn::AllTrue (di, hn::Lt (index, hn::Set (di, lanes))))
        return hn::TableLookupLanes (hn::LoadU (d, table), hn::IndicesFromVec (d, index));
    if (hn::AllTrue (di, hn::Lt (index, hn::Set (di, kSmallTableVectors * lanes))))
    {
        // Lanes is a power of two: the low bits pick the entry within each vector.
        const auto within = hn::IndicesFromVec (d, hn::And (index, hn::Set (di, lanes - 1)));
        auto entry = hn::TableLookupLanes (hn::LoadU (d, table), within);
        for (int k = 1; k < kSmallTableVectors; ++k)
            entry = hn::IfThenElse (hn::RebindMask (d, hn::Gt (index, hn::Set (di, k * lanes - 1))),
                                    hn::TableLookupLanes (hn::LoadU (d, table + k * lanes), within), entry);
        return entry;
    }
#endif
    return hn::GatherIndex (d, table, index);
}

// The white table is 0 below its start, where most of a trace's core lies.
template <class D, class VI>
HWY_INLINE hn::Vec<D> LookupWhite (D d, const ToneTables& tables, VI index)
{
    const hn::RebindToSigned<D> di;
    if (hn::AllTrue (di, hn::Lt (index, hn::Set (di, tables.whiteStart))))
        return hn::Zero (d);
    return Lookup (d, tables.white, index);
}

template <class D, class V>
HWY_INLINE V AtMostOne (D d, V v)
{
    const auto one = hn::Set (d, 1.0f);
    return hn::IfThenElse (hn::Gt (v, one), one, v);
}

template <class V>
HWY_INLINE V Larger (V a, V b)
{
    return hn::IfThenElse (hn::Lt (a, b), b, a); // std::max (a, b)
}

template <class D, class V>
HWY_INLINE hn::Vec<hn::RebindToUnsigned<D>> Byte (D d, V v)
{
    const hn::RebindToSigned<D> di;
    const hn::RebindToUnsigned<D> du;
    return hn::BitCast (du, hn::ConvertTo (di, hn::Add (hn::Mul (hn::Set (d, 255.0f), v), hn::Set (d, 0.5f))));
}

// Shades the pixels from x on, one vector of them: the core amber turning white where the
// core is hot, the amber halo around it, the red trace of the second field over both.
template <bool second, class D>
HWY_INLINE void ShadePixels (D d, const ToneTables& tables, const ToneRow& row, int x)
{
    const hn::RebindToUnsigned<D> du;
    const auto one = hn::Set (d, 1.0f);
    const auto e1 = hn::LoadU (d, row.e1 + x);
    const auto h1 = hn::LoadU (d, row.h1 + x);
    const auto e2 = hn::LoadU (d, row.e2 + x);
    const auto h2 = hn::LoadU (d, row.h2 + x);

    // Pixels whose four energies are all below the threshold stay clear, as the row is.
    const auto brightest = Larger (Larger (e1, h1), Larger (e2, h2));
    const auto darkLanes = hn::Lt (brightest, hn::Set (d, row.transparent));
    if (hn::AllTrue (d, darkLanes))
        return;

    const auto i1 = ToneIndex (d, tables, e1);
    const auto c = Lookup (d, tables.core, i1);
    const auto w = LookupWhite (d, tables, i1);
    const auto gl = Lookup (d, tables.glow, ToneIndex (d, tables, h1));

    const auto halo = hn::Mul (gl, hn::Sub (one, c));
    auto red = hn::Add (c, halo);
    auto green = hn::Add (hn::Mul (c, hn::Add (hn::Set (d, 196.0f / 255.0f), hn::Mul (hn::Set (d, 0.19137251f), w))),
                          hn::Mul (halo, hn::Set (d, 154.0f / 255.0f)));
    auto blue = hn::Add (hn::Mul (c, hn::Add (hn::Set (d, 107.0f / 255.0f), hn::Mul (hn::Set (d, 0.44039217f), w))),
                         hn::Mul (halo, hn::Set (d, 46.0f / 255.0f)));
    auto alpha = hn::Sub (one, hn::Mul (hn::Sub (one, c), hn::Sub (one, gl)));
    if constexpr (second)
    {
        const auto c2 = Lookup (d, tables.core, ToneIndex (d, tables, e2));
        const auto g2 = Lookup (d, tables.glow, ToneIndex (d, tables, h2));
        const auto halo2 = hn::Mul (g2, hn::Sub (one, c2));
        red = hn::Add (red, hn::Add (c2, hn::Mul (hn::Set (d, 0.95f), halo2)));
        green = hn::Add (green, hn::Add (hn::Mul (hn::Set (d, 0.3f), c2), hn::Mul (hn::Set (d, 0.14f), halo2)));
        blue = hn::Add (blue, hn::Add (hn::Mul (hn::Set (d, 0.2f), c2), hn::Mul (hn::Set (d, 0.08f), halo2)));
        alpha = hn::Sub (one, hn::Mul (hn::Mul (hn::Sub (one, alpha), hn::Sub (one, c2)), hn::Sub (one, g2)));
    }
    // Limited to 1, and never less alpha than colour, so the pixel stays valid premultiplied.
    red = AtMostOne (d, red);
    green = AtMostOne (d, green);
    blue = AtMostOne (d, blue);
    const auto colour = Larger (Larger (red, green), blue);
    alpha = AtMostOne (d, hn::IfThenElse (hn::Gt (alpha, colour), alpha, colour));
    const auto pixel = hn::Or (hn::Or (hn::ShiftLeft<24> (Byte (d, alpha)), hn::ShiftLeft<16> (Byte (d, red))),
                               hn::Or (hn::ShiftLeft<8> (Byte (d, green)), Byte (d, blue)));

    hn::StoreU (hn::IfThenZeroElse (hn::RebindMask (du, darkLanes), pixel), du, row.out + x);
}

template <bool second>
void ShadeRow (const ToneTables& tables, const ToneRow& row)
{
    const hn::ScalableTag<float> d;
    const int lanes = (int) hn::Lanes (d);
    if (row.count < lanes)
    {
        // A short row goes through one vector padded with dark pixels.
        HWY_ALIGN float energies[4][hn::MaxLanes (d)] = {};
        HWY_ALIGN juce::uint32 pixels[hn::MaxLanes (d)] = {};
        const float* rows[4] { row.e1, row.h1, row.e2, row.h2 };
        for (int k = 0; k < 4; ++k)
            std::copy (rows[k], rows[k] + row.count, energies[k]);
        ToneRow padded = row;
        padded.e1 = energies[0];
        padded.h1 = energies[1];
        padded.e2 = energies[2];
        padded.h2 = energies[3];
        padded.out = pixels;
        ShadePixels<second> (d, tables, padded, 0);
        std::copy (pixels, pixels + row.count, row.out);
        return;
    }
    int x = 0;
    for (; x + lanes <= row.count; x += lanes)
        ShadePixels<second> (d, tables, row, x);
    // The last vector ends at the row's end and shades a few pixels again, to the same bytes.
    if (x < row.count)
        ShadePixels<second> (d, tables, row, row.count - lanes);
}

void ToneMapRow (const ToneTables& tables, const ToneRow& row)
{
    // Vectors of pixels that stay clear cost only the test that finds them so.
    if (row.second)
        ShadeRow<true> (tables, row);
    else
        ShadeRow<false> (tables, row);
}
// One pixel blended over another as the framework's PixelARGB::blend does it, on the
// red-blue and alpha-green pairs of each 32-bit pixel.
template <class D, class V>
HWY_INLINE V BlendOver (D du, V dest, V src)
{
    const auto pairs = hn::Set (du, 0x00ff00ffu);
    const auto alpha = hn::Sub (hn::Set (du, 0x100u), hn::ShiftRight<24> (src));
    const auto clamp = [&] (V x) {
        return hn::And (hn::Or (x, hn::Sub (hn::Set (du, 0x01000100u), hn::And (hn::ShiftRight<8> (x), pairs))), pairs);
    };
    const auto rb = hn::Add (hn::And (src, pairs), hn::And (hn::ShiftRight<8> (hn::Mul (hn::And (dest, pairs), alpha)), pairs));
    const auto ag = hn::Add (hn::And (hn::ShiftRight<8> (src), pairs),
                             hn::And (hn::ShiftRight<8> (hn::Mul (hn::And (hn::ShiftRight<8> (dest), pairs), alpha)), pairs));
    return hn::Or (clamp (rb), hn::ShiftLeft<8> (clamp (ag)));
}

void ComposeRow (const juce::uint32* beneath, const juce::uint32* glow, const juce::uint32* glass, juce::uint32* out,
                 int count)
{
    const hn::ScalableTag<uint32_t> du;
    const int lanes = (int) hn::Lanes (du);
    const auto compose = [&] (const juce::uint32* under, const juce::uint32* glowing, const juce::uint32* over) {
        auto p = hn::LoadU (du, under);
        if (glowing != nullptr)
            p = BlendOver (du, p, hn::LoadU (du, glowing));
        return BlendOver (du, p, hn::LoadU (du, over));
    };
    int x = 0;
    for (; x + lanes <= count; x += lanes)
        hn::StoreU (compose (beneath + x, glow != nullptr ? glow + x : nullptr, glass + x), du, out + x);
    if (x == count)
        return;
    // The rest through one vector padded with clear pixels.
    HWY_ALIGN juce::uint32 padded[3][hn::MaxLanes (du)] = {};
    HWY_ALIGN juce::uint32 result[hn::MaxLanes (du)] = {};
    const int rest = count - x;
    for (int i = 0; i < rest; ++i)
    {
        padded[0][i] = beneath[x + i];
        padded[1][i] = glow != nullptr ? glow[x + i] : 0u;
        padded[2][i] = glass[x + i];
    }
    hn::Store (compose (padded[0], glow != nullptr ? padded[1] : nullptr, padded[2]), du, result);
    for (int i = 0; i < rest; ++i)
        out[x + i] = result[i];
}

// The rounded mean of each 2 x 2 block of pixels, channel by channel, for count output
// pixels: upper and lower are the block's two rows of the full image.
void HalveRow (const uint8_t* upper, const uint8_t* lower, uint8_t* out, int count)
{
    const auto mean = [] (int a, int b, int c, int e) { return (uint8_t) ((a + b + c + e + 2) >> 2); };
    int x = 0;
#if HWY_TARGET != HWY_SCALAR
    // Byte sums in 16-bit lanes; a 64-bit lane then holds one pixel's four channel sums, and
    // the even and odd ones are the left and right pixels of each block.
    const hn::ScalableTag<int16_t> d16;
    const hn::Rebind<uint8_t, decltype (d16)> d8;
    const hn::Repartition<int64_t, decltype (d16)> d64;
    const int lanes = (int) hn::Lanes (d16); // bytes per load, lanes / 4 pixels per store
    const auto sumOf = [&] (int offset) {
        return hn::BitCast (d64, hn::Add (hn::PromoteTo (d16, hn::LoadU (d8, upper + offset)),
                                          hn::PromoteTo (d16, hn::LoadU (d8, lower + offset))));
    };
    for (; x + lanes / 4 <= count; x += lanes / 4)
    {
        const auto first = sumOf (8 * x);
        const auto second = sumOf (8 * x + lanes);
        const auto sums = hn::Add (hn::BitCast (d16, hn::ConcatEven (d64, second, first)),
                                   hn::BitCast (d16, hn::ConcatOdd (d64, second, first)));
        hn::StoreU (hn::DemoteTo (d8, hn::ShiftRight<2> (hn::Add (sums, hn::Set (d16, (int16_t) 2)))), d8, out + 4 * x);
    }
#endif
    for (; x < count; ++x)
        for (int c = 0; c < 4; ++c)
            out[4 * x + c] = mean (upper[8 * x + c], upper[8 * x + 4 + c], lower[8 * x + c], lower[8 * x + 4 + c]);
}
} // namespace HWY_NAMESPACE
} // namespace ui::phosphor
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ui::phosphor
{
HWY_EXPORT (BlurRows);
HWY_EXPORT (StartColumns);
HWY_EXPORT (BlurColumnRow);
HWY_EXPORT (FadeCells);
HWY_EXPORT (ToneMapRow);
HWY_EXPORT (HalveRow);
HWY_EXPORT (ComposeRow);

void blurRows (const float* const* in, float* const* out, int count, double* scratch, int width, int left,
               int right) noexcept
{
    HWY_DYNAMIC_DISPATCH (BlurRows) (in, out, count, scratch, width, left, right);
}

void startColumns (const float* const* window, double* sums, int left, int right) noexcept
{
    HWY_DYNAMIC_DISPATCH (StartColumns) (window, sums, left, right);
}

void blurColumnRow (const float* entering, const float* leaving, double* sums, float* out, int left, int right) noexcept
{
    HWY_DYNAMIC_DISPATCH (BlurColumnRow) (entering, leaving, sums, out, left, right);
}

void fadeCells (float* cells, int count, float f, float negligible, int& first, int& last) noexcept
{
    HWY_DYNAMIC_DISPATCH (FadeCells) (cells, count, f, negligible, first, last);
}

void toneMapRow (const ToneTables& tables, const ToneRow& row) noexcept
{
    HWY_DYNAMIC_DISPATCH (ToneMapRow) (tables, row);
}
void halveRow (const uint8_t* upper, const uint8_t* lower, uint8_t* out, int count) noexcept
{
    HWY_DYNAMIC_DISPATCH (HalveRow) (upper, lower, out, count);
}

void composeRow (const juce::uint32* beneath, const juce::uint32* glow, const juce::uint32* glass, juce::uint32* out,
                 int count) noexcept
{
    HWY_DYNAMIC_DISPATCH (ComposeRow) (beneath, glow, glass, out, count);
}
} // namespace ui::phosphor
#endif
