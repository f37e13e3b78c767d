#pragma once

#include <algorithm>

namespace ui
{
// An inclusive rectangle of cells of a phosphor field, empty when right < left. The
// screen keeps one for each buffer so that it blurs, tone-maps and clears only where
// there is something.
struct CellRect
{
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool isEmpty() const noexcept { return right < left || bottom < top; }

    bool containsRow (int row) const noexcept { return row >= top && row <= bottom; }

    void include (int column, int row) noexcept
    {
        if (isEmpty())
        {
            left = right = column;
            top = bottom = row;
            return;
        }
        left = std::min (left, column);
        right = std::max (right, column);
        top = std::min (top, row);
        bottom = std::max (bottom, row);
    }

    CellRect unitedWith (const CellRect& other) const noexcept
    {
        if (isEmpty())
            return other;
        if (other.isEmpty())
            return *this;
        return { std::min (left, other.left), std::min (top, other.top), std::max (right, other.right),
                 std::max (bottom, other.bottom) };
    }

    // Grown by the given number of cells on every side, within a width x height field.
    CellRect expanded (int by, int width, int height) const noexcept
    {
        if (isEmpty())
            return *this;
        return { std::max (0, left - by), std::max (0, top - by), std::min (width - 1, right + by),
                 std::min (height - 1, bottom + by) };
    }

    static CellRect whole (int width, int height) noexcept { return { 0, 0, width - 1, height - 1 }; }
};
} // namespace ui
