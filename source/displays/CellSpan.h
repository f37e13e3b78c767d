#pragma once

#include <algorithm>

namespace ui
{
// The columns of one row of a phosphor field that can hold anything: an inclusive span,
// empty when last < first. Traces are rarely rectangles (an imager's figure narrows to
// its apex, a scope's line leaves most of a column dark), so the screen follows each row's
// span and blurs, shades and fades only there.
struct CellSpan
{
    int first = 0;
    int last = -1;

    bool isEmpty() const noexcept { return last < first; }
    int length() const noexcept { return isEmpty() ? 0 : last - first + 1; }

    void include (int from, int to) noexcept
    {
        if (isEmpty())
        {
            first = from;
            last = to;
            return;
        }
        first = std::min (first, from);
        last = std::max (last, to);
    }

    CellSpan unitedWith (const CellSpan& other) const noexcept
    {
        CellSpan united = *this;
        if (! other.isEmpty())
            united.include (other.first, other.last);
        return united;
    }

    // Grown by the given number of columns on both sides, within first..last of a bound.
    CellSpan expanded (int by, int lowest, int highest) const noexcept
    {
        if (isEmpty())
            return *this;
        return { std::max (lowest, first - by), std::min (highest, last + by) };
    }
};
} // namespace ui
