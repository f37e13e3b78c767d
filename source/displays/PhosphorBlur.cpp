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
      ringSpans ((size_t) kRing),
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

CellSpan BoxBlurPass::passedSpan (int y) const noexcept
{
    return lit.containsRow (y) ? ringSpans[(size_t) (y % kRing)] : CellSpan {};
}

void BoxBlurPass::clearOutside (float* row, CellSpan& written, CellSpan span) noexcept
{
    if (span.isEmpty())
    {
        std::fill (row + written.first, row + written.first + written.length(), 0.0f);
    }
    else if (! written.isEmpty())
    {
        // The part of what was written left of span, and the part right of it.
        const int end = written.last + 1;
        std::fill (row + written.first, row + std::clamp (span.first, written.first, end), 0.0f);
        std::fill (row + std::clamp (span.last + 1, written.first, end), row + end, 0.0f);
    }
    written = span;
}

void BoxBlurPass::passRowsUpTo (int y, BlurInput& input, double* scratch) noexcept
{
    const int last = std::min (y, lit.bottom);
    while (nextPassed <= last)
    {
        const int count = std::min (phosphor::kBlurBatch, lit.bottom - nextPassed + 1);
        const float* in[phosphor::kBlurBatch] {};
        float* rows[phosphor::kBlurBatch] {};
        // The rows of a batch share their chains, so they share the columns too: those
        // their spans reach together.
        CellSpan reach;
        for (int q = 0; q < count; ++q)
        {
            const auto taken = input.row (nextPassed + q);
            in[q] = taken.cells;
            reach = reach.unitedWith (taken.span);
            rows[q] = ring.data() + ((nextPassed + q) % kRing) * width;
        }
        reach = reach.expanded (kRadius, out.left, out.right);
        if (! reach.isEmpty())
            phosphor::blurRows (in, rows, count, scratch, width, reach.first, reach.last);
        for (int q = 0; q < count; ++q)
            clearOutside (rows[q], ringSpans[(size_t) ((nextPassed + q) % kRing)], reach);
        nextPassed += count;
    }
}

CellSpan BoxBlurPass::next (float* row, CellSpan& written, BlurInput& input, double* scratch) noexcept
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
    // The window's rows and the one entering it: elsewhere the column sums neither hold
    // nor take anything.
    CellSpan reach;
    for (int t = -kRadius; t <= kRadius + 1; ++t)
        reach = reach.unitedWith (passedSpan (std::clamp (i + t, 0, height - 1)));
    if (! reach.isEmpty())
        phosphor::blurColumnRow (passed (entering), passed (std::max (i - kRadius, 0)), sums.data(), row, reach.first,
                                 reach.last);
    clearOutside (row, written, reach);
    return reach;
}

TwiceBoxBlur::TwiceBoxBlur (int w, int h)
    : width (w),
      height (h),
      first (w, h),
      second (w, h),
      onceRows ((size_t) (phosphor::kBlurBatch * w), 0.0f),
      twiceRow ((size_t) w, 0.0f),
      onceSpans ((size_t) phosphor::kBlurBatch),
      scratch ((size_t) (phosphor::kBlurRowsScratch * w), 0.0)
{
    fieldRows.width = w;
    firstPassRows.owner = this;
}

BlurRow TwiceBoxBlur::FirstPassRows::row (int y) noexcept
{
    const auto k = y % phosphor::kBlurBatch;
    auto* slot = owner->onceRows.data() + k * owner->width;
    return { slot, owner->first.next (slot, owner->onceSpans[(size_t) k], owner->fieldRows, owner->scratch.data()) };
}

CellRect TwiceBoxBlur::start (const float* field, const CellSpan* spans, CellRect lit) noexcept
{
    fieldRows.field = field;
    fieldRows.spans = spans;
    return second.start (first.start (lit));
}

BlurRow TwiceBoxBlur::nextRow() noexcept
{
    return { twiceRow.data(), second.next (twiceRow.data(), twiceSpan, firstPassRows, scratch.data()) };
}

void TwiceBoxBlur::blurOnce (const float* field, float* destination) noexcept
{
    // Row y is written only after the horizontal pass has taken every input row it needs,
    // so the destination may be the field.
    fieldRows.field = field;
    fieldRows.spans = nullptr;
    const auto rows = first.start (CellRect::whole (width, height));
    for (int y = rows.top; y <= rows.bottom; ++y)
    {
        CellSpan whole { 0, width - 1 }; // the destination's rows are written whole
        first.next (destination + y * width, whole, fieldRows, scratch.data());
    }
}
} // namespace ui
