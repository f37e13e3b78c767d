#pragma once

#include <vector>

#include "displays/CellRect.h"
#include "displays/CellSpan.h"

namespace ui
{
// One row of a field in a blur: its cells, zero outside span within the reach of the blur.
struct BlurRow
{
    const float* cells = nullptr;
    CellSpan span;
};

// Where a blur pass reads its input: row y of a field, asked for once per row, top to
// bottom, and valid until the pass has asked for phosphor::kBlurBatch rows more.
struct BlurInput
{
    virtual BlurRow row (int y) noexcept = 0;

protected:
    ~BlurInput() = default;
};

// One 7-tap box blur of a field (edges replicated), the horizontal pass and then the
// vertical one, made one output row at a time: the horizontal pass runs a few rows ahead
// of the vertical one in a ring of rows that stays in cache, instead of going through a
// whole field's buffer that the vertical pass reads back. Each row holds the same bytes as
// the two passes over the whole field give. Both passes work only on the columns that the
// input rows' spans reach; a running sum over zeros stays what it was, so the columns left
// out are the ones where the whole-field passes add and write nothing but zeros.
class BoxBlurPass
{
public:
    BoxBlurPass (int width, int height);

    // Starts on an input whose cells outside lit are zero; answers where the output can be
    // non-zero (lit grown by the blur's reach). Its rows are then made top to bottom.
    CellRect start (CellRect lit) noexcept;

    // Writes the next output row into out, zero outside the columns it answers. written
    // holds the columns outside which out was zero, and becomes the answer: only those
    // are cleared. scratch holds phosphor::kBlurRowsScratch rows of doubles.
    CellSpan next (float* out, CellSpan& written, BlurInput& input, double* scratch) noexcept;

private:
    static constexpr int kRing = 16; // rows the vertical window and the batch ahead of it span
    const float* passed (int y) const noexcept;
    CellSpan passedSpan (int y) const noexcept;
    // Zeroes what row held outside span (it was zero outside written), and notes span.
    static void clearOutside (float* row, CellSpan& written, CellSpan span) noexcept;
    void passRowsUpTo (int y, BlurInput& input, double* scratch) noexcept;

    int width, height;
    std::vector<float> ring;   // kRing rows of the horizontal pass, row y at y % kRing
    std::vector<CellSpan> ringSpans; // where each of them can be non-zero, from one render to the next
    std::vector<double> sums;  // the vertical pass's column sums, in double so a hot cell leaves no residue
    std::vector<float> zeroRow;
    CellRect lit, out;
    int nextPassed = 0; // the next input row the horizontal pass takes
    int nextOut = 0;    // the next output row
};

// A field blurred twice, the second pass reading the first one's rows as they are made,
// so that neither needs a whole field's buffer.
class TwiceBoxBlur
{
public:
    TwiceBoxBlur (int width, int height);

    // Starts on a field whose cells outside lit, and outside each row's span, are zero;
    // answers where the twice-blurred field can be non-zero.
    CellRect start (const float* field, const CellSpan* spans, CellRect lit) noexcept;
    // The next row of the twice-blurred field, top to bottom over the answered rows; zero
    // outside its span. Valid until the next call.
    BlurRow nextRow() noexcept;

    // A whole field blurred once into destination, which may be the field itself.
    void blurOnce (const float* field, float* destination) noexcept;

private:
    struct FieldRows final : BlurInput
    {
        const float* field = nullptr;
        const CellSpan* spans = nullptr; // null: every row spans the whole width
        int width = 0;
        BlurRow row (int y) noexcept override
        {
            return { field + y * width, spans != nullptr ? spans[y] : CellSpan { 0, width - 1 } };
        }
    };
    struct FirstPassRows final : BlurInput
    {
        TwiceBoxBlur* owner = nullptr;
        BlurRow row (int y) noexcept override;
    };

    int width, height;
    BoxBlurPass first, second;
    FieldRows fieldRows;
    FirstPassRows firstPassRows;
    std::vector<float> onceRows; // phosphor::kBlurBatch rows of the first pass
    std::vector<float> twiceRow; // the last row of the second pass
    // Where each of those rows can be non-zero.
    std::vector<CellSpan> onceSpans;
    CellSpan twiceSpan;
    std::vector<double> scratch;
};
} // namespace ui
