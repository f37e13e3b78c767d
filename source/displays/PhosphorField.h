#pragma once

#include <cstddef>
#include <vector>

#include "displays/CellRect.h"
#include "displays/CellSpan.h"

namespace ui
{
// One energy field of a phosphor screen: what the beam has left on the glass, cell by
// cell, row-major. Points are addressed in normalised coordinates (0..1, 0..1), x to the
// right and y downwards. The size is fixed at construction; nothing here allocates later.
//
// A fade is kept as a factor the cells still owe, and deposits land scaled up by its
// inverse, so a frame's fade costs a multiplication instead of a pass over every lit cell.
// The cells pay it when settled: the screen does that once per render, and a fade does it
// when the debt grows large, so the field never drifts far from its energies.
class PhosphorField
{
public:
    // Below this the screen shows nothing (one step of an 8-bit channel).
    static constexpr float kVisibleEnergy = 1.0f / 255.0f;
    // Ceiling of one cell. Far beyond where the tone curve saturates, it only keeps absurd
    // deposits from reaching infinity, which would never fade.
    static constexpr float kMaxCellEnergy = 1.0e6f;
    // Half-life of the glow in seconds.
    static constexpr float kHalfLifeSeconds = 0.06f;
    // A fading cell below this is zeroed, so the lit rectangle can shrink behind a moving
    // trace. It is far below the first step of the tone table (about 3.8e-6), so no pixel
    // can tell.
    static constexpr float kNegligibleEnergy = 1.0e-10f;

    // Sizes below 1 x 1 are raised to it, so every point has a cell to land in.
    PhosphorField (int width, int height);

    // Spreads the energy bilinearly over the four cells around the point. Non-finite or
    // non-positive energies and points outside the glass are ignored.
    void deposit (float x, float y, float energy) noexcept;

    // Lets the glow decay for dt seconds; a field that falls below visibility is zeroed.
    // Non-finite or non-positive dt changes nothing.
    void fade (float dt) noexcept;

    // Multiplies the cells by the fade they still owe, and drops what that leaves
    // negligible; data() then holds the energies.
    void settle() noexcept;
    bool isSettled() const noexcept { return owedFade == 1.0f; }

    void clear() noexcept;

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    float getPeak() const noexcept { return peak; }
    bool isVisible() const noexcept { return peak >= kVisibleEnergy; }

    // The energy of a cell, settled or not.
    float at (int column, int row) const noexcept { return owedFade * cells[(std::size_t) (row * width + column)]; }
    // The cells as stored: their energies once settled.
    const float* data() const noexcept { return cells.data(); }
    // Every cell outside this rectangle is zero.
    const CellRect& getLitCells() const noexcept { return lit; }
    // Per row, the columns outside which every cell is zero (height entries).
    const CellSpan* getRowSpans() const noexcept { return spans.data(); }

private:
    void add (int column, int row, float energy) noexcept;
    // The ceiling of a cell as stored.
    float storedCeiling() const noexcept { return kMaxCellEnergy * depositScale; }
    // Settles once the cells owe more than this: four half-lives of fading unrendered.
    static constexpr float kLargestDebt = 1.0f / 16.0f;

    int width;
    int height;
    std::vector<float> cells;
    std::vector<CellSpan> spans;
    float peak = 0.0f;
    CellRect lit;
    // The fade the cells owe, and its inverse that deposits are scaled by.
    float owedFade = 1.0f;
    float depositScale = 1.0f;
};
} // namespace ui
