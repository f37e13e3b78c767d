#include "displays/PhosphorField.h"

#include "displays/PhosphorKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui
{
PhosphorField::PhosphorField (int w, int h)
    : width (std::max (1, w)),
      height (std::max (1, h)),
      cells ((size_t) width * (size_t) height, 0.0f),
      spans ((size_t) height)
{
}

void PhosphorField::add (int column, int row, float energy) noexcept
{
    column = std::clamp (column, 0, width - 1);
    row = std::clamp (row, 0, height - 1);
    auto& cell = cells[(size_t) (row * width + column)];
    cell = std::min (cell + energy, storedCeiling());
    peak = std::max (peak, cell * owedFade);
    lit.include (column, row);
    spans[(size_t) row].include (column, column);
}

void PhosphorField::deposit (float x, float y, float energyToAdd) noexcept
{
    if (! std::isfinite (x) || ! std::isfinite (y) || ! std::isfinite (energyToAdd) || energyToAdd <= 0.0f)
        return;
    if (x < 0.0f || x > 1.0f || y < 0.0f || y > 1.0f)
        return;
    // As stored: the fade the cells still owe brings it back to what was deposited. Kept
    // finite, so that a share of no weight stays nothing.
    const float energy = std::min (energyToAdd * depositScale, std::numeric_limits<float>::max());

    const float px = x * (float) width - 0.5f;
    const float py = y * (float) height - 0.5f;
    const float fx0 = std::floor (px);
    const float fy0 = std::floor (py);
    const int ix = (int) fx0;
    const int iy = (int) fy0;
    const float fx = px - fx0;
    const float fy = py - fy0;

    const float shares[4] { energy * (1.0f - fx) * (1.0f - fy), energy * fx * (1.0f - fy), energy * (1.0f - fx) * fy,
                            energy * fx * fy };
    if (ix < 0 || iy < 0 || ix + 1 >= width || iy + 1 >= height)
    {
        // At an edge two shares can land in the same cell, one after the other.
        add (ix, iy, shares[0]);
        add (ix + 1, iy, shares[1]);
        add (ix, iy + 1, shares[2]);
        add (ix + 1, iy + 1, shares[3]);
        return;
    }

    // Inside, the four cells are distinct and their 2 x 2 block is what they light. The peak
    // is kept in a register meanwhile: a store to it after each cell would chain the four.
    float* upper = cells.data() + (size_t) (iy * width + ix);
    float* lower = upper + width;
    float* block[4] { upper, upper + 1, lower, lower + 1 };
    const float ceiling = storedCeiling();
    float highest = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const float cell = std::min (*block[k] + shares[k], ceiling);
        *block[k] = cell;
        highest = std::max (highest, cell);
    }
    peak = std::max (peak, highest * owedFade);
    lit.include (ix, iy);
    lit.include (ix + 1, iy + 1);
    spans[(size_t) iy].include (ix, ix + 1);
    spans[(size_t) iy + 1].include (ix, ix + 1);
}

void PhosphorField::fade (float dt) noexcept
{
    if (! std::isfinite (dt) || dt <= 0.0f || peak == 0.0f)
        return;

    const float f = std::exp2 (-dt / kHalfLifeSeconds);
    peak *= f;

    if (peak < kVisibleEnergy)
    {
        clear();
        return;
    }

    owedFade *= f;
    if (owedFade < kLargestDebt)
    {
        settle();
        return;
    }
    depositScale = 1.0f / owedFade;
}

void PhosphorField::settle() noexcept
{
    if (isSettled())
        return;
    const float f = owedFade;
    owedFade = depositScale = 1.0f;

    // Only the lit spans can hold energy; they shrink to the cells that keep some.
    CellRect stillLit;
    for (int row = lit.top; row <= lit.bottom; ++row)
    {
        auto& span = spans[(size_t) row];
        if (span.isEmpty())
            continue;
        float* line = cells.data() + (size_t) row * (size_t) width;
        int first = -1, last = -1;
        phosphor::fadeCells (line + span.first, span.length(), f, kNegligibleEnergy, first, last);
        if (first < 0)
        {
            span = {};
            continue;
        }
        span = { span.first + first, span.first + last };
        stillLit.include (span.first, row);
        stillLit.include (span.last, row);
    }
    lit = stillLit;
}

void PhosphorField::clear() noexcept
{
    for (int row = lit.top; row <= lit.bottom; ++row)
    {
        auto& span = spans[(size_t) row];
        if (! span.isEmpty())
            std::fill_n (cells.data() + (size_t) row * (size_t) width + (size_t) span.first, span.length(), 0.0f);
        span = {};
    }
    peak = 0.0f;
    lit = {};
    owedFade = depositScale = 1.0f;
}
} // namespace ui
