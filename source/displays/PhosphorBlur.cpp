#include "displays/PhosphorBlur.h"

#include "displays/PhosphorKernels.h"

#include <algorithm>

namespace ui
{
namespace
{
constexpr int kRadius = phosphor::kBlurRadius;
} // namespace

BoxBlurPass::BoxBlurPass (int w, int h)
    : width (w),
      height (h),
      ring ((size_t) (kRing * w), 0.0f),
      sums ((size_t) w, 0.0),
      zeroRow ((size_t) w, 0.0f)
{
    // The vertical window, the rows it leaves behind at the top edge and a batch ahead of it.
    static_assert (2 * kRadius + 1 + phosphor::kBlurBatch <= kRing, "the ring holds every row in use");
}

CellRect BoxBlurPass::start (CellRect input) noexcept
{
    lit = input;
    out = lit.expanded (kRadius, width, height);
    nextPassed = lit.top;
    nextOut = out.top;
    return out;
}

const float* BoxBlurPass::passed (int y) const noexcept
{
    // Only the lit rows hold anything; the vertical pass reads the others as zero.
    return lit.containsRow (y) ? ring.data() + (y % kRing) * width : zeroRow.data();
}

void BoxBlurPass::passRowsUpTo (int y, BlurInput& input, double* scratch) noexcept
{
    const int last = std::min (y, lit.bottom);
    while (nextPassed <= last)
    {
        const int count = std::min (phosphor::kBlurBatch, lit.bottom - nextPassed + 1);
        const float* in[phosphor::kBlurBatch] {};
        float* rows[phosphor::kBlurBatch] {};
        for (int q = 0; q < count; ++q)
        {
            in[q] = input.row (nextPassed + q);
            rows[q] = ring.data() + ((nextPassed + q) % kRing) * width;
        }
        phosphor::blurRows (in, rows, count, scratch, width, out.left, out.right);
        nextPassed += count;
    }
}

void BoxBlurPass::next (float* row, BlurInput& input, double* scratch) noexcept
{
    const int i = nextOut++;
    if (i == out.top)
    {
        passRowsUpTo (std::min (i + kRadius, height - 1), input, scratch);
        const float* window[2 * kRadius + 1];
        for (int t = -kRadius; t <= kRadius; ++t)
            window[t + kRadius] = passed (std::clamp (i + t, 0, height - 1));
        phosphor::startColumns (window, sums.data(), out.left, out.right);
    }
    const int entering = std::min (i + kRadius + 1, height - 1);
    passRowsUpTo (entering, input, scratch);
    phosphor::blurColumnRow (passed (entering), passed (std::max (i - kRadius, 0)), sums.data(), row, out.left, out.right);
}

TwiceBoxBlur::TwiceBoxBlur (int w, int h)
    : width (w),
      height (h),
      first (w, h),
      second (w, h),
      onceRows ((size_t) (phosphor::kBlurBatch * w), 0.0f),
      twiceRow ((size_t) w, 0.0f),
      scratch ((size_t) (phosphor::kBlurRowsScratch * w), 0.0)
{
    fieldRows.width = w;
    firstPassRows.owner = this;
}

const float* TwiceBoxBlur::FirstPassRows::row (int y) noexcept
{
    auto* slot = owner->onceRows.data() + (y % phosphor::kBlurBatch) * owner->width;
    owner->first.next (slot, owner->fieldRows, owner->scratch.data());
    return slot;
}

CellRect TwiceBoxBlur::start (const float* field, CellRect lit) noexcept
{
    fieldRows.field = field;
    // Each pass writes only its own columns: the rest of its rows must read as zero.
    std::fill (onceRows.begin(), onceRows.end(), 0.0f);
    std::fill (twiceRow.begin(), twiceRow.end(), 0.0f);
    return second.start (first.start (lit));
}

const float* TwiceBoxBlur::nextRow() noexcept
{
    second.next (twiceRow.data(), firstPassRows, scratch.data());
    return twiceRow.data();
}

void TwiceBoxBlur::blurOnce (const float* field, float* destination) noexcept
{
    // Row y is written only after the horizontal pass has taken every input row it needs,
    // so the destination may be the field.
    fieldRows.field = field;
    const auto rows = first.start (CellRect::whole (width, height));
    for (int y = rows.top; y <= rows.bottom; ++y)
        first.next (destination + y * width, fieldRows, scratch.data());
}
} // namespace ui
