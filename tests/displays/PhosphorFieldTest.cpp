/*
 * Checks a grid of light cells that takes point deposits at normalised positions and fades with
 * elapsed time. A deposit is shared among the four nearest cells by bilinear weights, and the
 * expected numbers are worked out from that rule. Fading may be held back as a debt: at() and
 * getPeak() give faded values at once, while data() gives them only after settle(). So the tests
 * read cells through at(), and call settle() before they compare raw values after a fade.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <random>
#include <vector>

#include "displays/PhosphorField.h"

namespace
{
constexpr int kW = 320;
constexpr int kH = 170;

float total (const ui::PhosphorField& field)
{
    float sum = 0.0f;
    for (int row = 0; row < field.getHeight(); ++row)
        for (int column = 0; column < field.getWidth(); ++column)
            sum += field.at (column, row);
    return sum;
}

// Reads the stored cells directly, because a pending fade does not change which of them are zero.
// NaN differs from zero as well, so a poisoned cell counts as lit.
int litCells (const ui::PhosphorField& field)
{
    int lit = 0;
    for (int i = 0; i < field.getWidth() * field.getHeight(); ++i)
        lit += field.data()[i] != 0.0f ? 1 : 0;
    return lit;
}
} // namespace

TEST (PhosphorField, DepositOnACellCornerSplitsIntoFourQuarters)
{
    ui::PhosphorField field (kW, kH);
    // The centre lies at 0.5 * 320 - 0.5 = 159.5 across and 0.5 * 170 - 0.5 = 84.5 down, halfway
    // between cell centres both ways, so each weight is 0.5 * 0.5.
    field.deposit (0.5f, 0.5f, 1.0f);

    for (auto [column, row] : { std::pair { 159, 84 }, { 160, 84 }, { 159, 85 }, { 160, 85 } })
        EXPECT_FLOAT_EQ (field.at (column, row), 0.25f) << column << "," << row;
    EXPECT_EQ (litCells (field), 4);
    EXPECT_FLOAT_EQ (field.getPeak(), 0.25f);

    // A second deposit adds on top, and the peak follows the cell.
    field.deposit (0.5f, 0.5f, 3.0f);
    EXPECT_FLOAT_EQ (field.at (160, 85), 1.0f);
    EXPECT_FLOAT_EQ (field.getPeak(), 1.0f);
}

TEST (PhosphorField, DepositAtACellCentreLandsInThatCell)
{
    ui::PhosphorField field (kW, kH);
    // Cell centres sit half a cell in: 17.5 / 320 maps back to column 17 with no fraction, which
    // leaves the three neighbours a weight of zero.
    field.deposit ((17 + 0.5f) / kW, (100 + 0.5f) / kH, 2.0f);
    EXPECT_FLOAT_EQ (field.at (17, 100), 2.0f);
    EXPECT_EQ (litCells (field), 1);
}

TEST (PhosphorField, EdgeDepositsKeepAllTheirEnergyInsideTheGlass)
{
    struct Case
    {
        float x, y;
        int column, row; // the cell that holds the whole energy or the strongest part
    };
    // Positions 0 and 1 are valid input. At y = 1 the rows would be 169 and 170; the second is
    // clamped to 169, so both shares meet there. In a corner all four quarters land in one cell.
    for (const auto& c : { Case { 1.0f, 0.5f, 319, 84 }, Case { 0.0f, 0.5f, 0, 84 }, Case { 0.3f, 1.0f, 95, 169 },
                           Case { 0.3f, 0.0f, 95, 0 }, Case { 1.0f, 1.0f, 319, 169 }, Case { 0.0f, 0.0f, 0, 0 } })
    {
        ui::PhosphorField field (kW, kH);
        field.deposit (c.x, c.y, 1.0f);
        EXPECT_NEAR (total (field), 1.0f, 1e-6f) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ (field.getPeak(), field.at (c.column, c.row)) << c.x << "," << c.y;
    }

    // At x = 1 the right-hand weight joins the left-hand one in the last column.
    ui::PhosphorField field (kW, kH);
    field.deposit (1.0f, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ (field.at (319, 84), 0.5f);
    EXPECT_FLOAT_EQ (field.at (319, 85), 0.5f);
    EXPECT_EQ (litCells (field), 2);
}

// Deposits inside the glass take a shorter way than those at its edges; every cell, the
// peak and the lit rectangle must come out as the four clamped additions in order give.
TEST (PhosphorField, DepositsAnywhereMatchTheFourClampedAdditions)
{
    ui::PhosphorField field (kW, kH);
    std::vector<float> plain ((size_t) (kW * kH), 0.0f);
    float plainPeak = 0.0f;
    const auto add = [&] (int column, int row, float energy) {
        // Limits the cell after each single addition, since near an edge several shares of one
        // deposit can reach the same cell.
        auto& cell = plain[(size_t) (std::clamp (row, 0, kH - 1) * kW + std::clamp (column, 0, kW - 1))];
        cell = std::min (cell + energy, ui::PhosphorField::kMaxCellEnergy);
        plainPeak = std::max (plainPeak, cell);
    };

    std::minstd_rand random (3u);
    std::uniform_real_distribution<float> place (0.0f, 1.0f), energy (0.001f, 3.0f);
    const float edges[] { 0.0f, 1.0f, 0.5f / kW, 1.0f - 0.5f / kW, 0.4f / kH, 1.0f - 0.4f / kH };
    for (int i = 0; i < 4000; ++i)
    {
        // Every fourth point on or next to an edge of the glass.
        const float x = i % 4 == 1 ? edges[(size_t) i % 6] : place (random);
        const float y = i % 4 == 3 ? edges[(size_t) (i / 4) % 6] : place (random);
        const float e = i == 2000 ? 2.0e6f : energy (random); // one beyond the cell ceiling
        field.deposit (x, y, e);

        const float px = x * (float) kW - 0.5f, py = y * (float) kH - 0.5f;
        const int ix = (int) std::floor (px), iy = (int) std::floor (py);
        const float fx = px - std::floor (px), fy = py - std::floor (py);
        // The order of the factors and of the four additions matters: the cells are compared
        // exactly below, and float arithmetic rounds differently when regrouped.
        add (ix, iy, e * (1.0f - fx) * (1.0f - fy));
        add (ix + 1, iy, e * fx * (1.0f - fy));
        add (ix, iy + 1, e * (1.0f - fx) * fy);
        add (ix + 1, iy + 1, e * fx * fy);
    }

    int differing = 0, outsideLit = 0;
    const auto& lit = field.getLitCells();
    for (int row = 0; row < kH; ++row)
        for (int column = 0; column < kW; ++column)
        {
            const float cell = field.at (column, row);
            // Mismatches are counted, so a failure reports one number and not up to 54400
            // messages.
            differing += cell != plain[(size_t) (row * kW + column)] ? 1 : 0;
            // The bounds are inclusive. The rectangle may be larger than the light, but no lit
            // cell may lie outside it.
            outsideLit += cell != 0.0f && ! (lit.containsRow (row) && column >= lit.left && column <= lit.right) ? 1 : 0;
        }
    EXPECT_EQ (differing, 0);
    EXPECT_EQ (outsideLit, 0);
    EXPECT_EQ (field.getPeak(), plainPeak);
}

TEST (PhosphorField, BadDepositsLeaveTheFieldBlack)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float x, y, energy;
    };
    // One field takes all the bad deposits, so a single one that leaks through shows in the final
    // checks. Positions just outside 0 to 1 are dropped, not clamped to the edge.
    ui::PhosphorField field (kW, kH);
    for (const auto& c : { Case { nan, 0.5f, 1.0f }, Case { 0.5f, nan, 1.0f }, Case { inf, 0.5f, 1.0f },
                           Case { 0.5f, -inf, 1.0f }, Case { 0.5f, 0.5f, nan }, Case { 0.5f, 0.5f, inf },
                           Case { 0.5f, 0.5f, 0.0f }, Case { 0.5f, 0.5f, -1.0f }, Case { -0.001f, 0.5f, 1.0f },
                           Case { 1.001f, 0.5f, 1.0f }, Case { 0.5f, -0.001f, 1.0f }, Case { 0.5f, 1.001f, 1.0f } })
        field.deposit (c.x, c.y, c.energy);

    EXPECT_EQ (litCells (field), 0);
    EXPECT_EQ (field.getPeak(), 0.0f);
}

TEST (PhosphorField, HugeDepositsStayFiniteAndStillFadeOut)
{
    ui::PhosphorField field (kW, kH);
    for (int i = 0; i < 4; ++i)
        field.deposit (0.5f, 0.5f, std::numeric_limits<float>::max());
    EXPECT_TRUE (std::isfinite (field.getPeak()));

    // Between fades a deposit is stored scaled up; at a cell's centre three of its shares
    // weigh nothing, and must stay nothing.
    field.fade (1.0f / 60.0f);
    // One fade leaves a factor of about 0.82; the largest float divided by that would be infinity,
    // and infinity times a zero weight is NaN.
    field.deposit (100.5f / (float) kW, 50.5f / (float) kH, std::numeric_limits<float>::max());
    for (auto [column, row] : { std::pair { 100, 50 }, { 101, 50 }, { 100, 51 }, { 101, 51 } })
        EXPECT_TRUE (std::isfinite (field.at (column, row))) << column << "," << row;
    EXPECT_EQ (field.at (101, 51), 0.0f);

    // 600 frames are 10 s, about 167 half-lives of 0.06 s.
    for (int frame = 0; frame < 600 && field.getPeak() > 0.0f; ++frame)
        field.fade (1.0f / 60.0f);
    EXPECT_EQ (field.getPeak(), 0.0f);
    EXPECT_EQ (litCells (field), 0);
}

TEST (PhosphorField, DegenerateSizesBecomeOneCell)
{
    for (auto [w, h] : { std::pair { 0, 0 }, { -4, 7 }, { 1, 1 } })
    {
        ui::PhosphorField field (w, h);
        ASSERT_GE (field.getWidth(), 1);
        ASSERT_GE (field.getHeight(), 1);
        field.deposit (0.7f, 0.2f, 1.0f);
        field.deposit (1.0f, 1.0f, 1.0f);
        field.fade (0.06f);
        // Two deposits of 1 halved once leave 1, provided that no share is lost when all columns
        // collapse into one.
        EXPECT_NEAR (total (field), 1.0f, 1e-5f) << w << "x" << h;
    }
}

TEST (PhosphorField, FadeHalvesEveryCellPerHalfLife)
{
    ui::PhosphorField field (kW, kH);
    field.deposit (0.5f, 0.5f, 1.0f);
    field.deposit (0.1f, 0.9f, 0.4f);
    // Copied before any fade, while the stored values are still the true ones.
    const auto before = std::vector<float> (field.data(), field.data() + kW * kH);

    field.fade (0.06f);

    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_FLOAT_EQ (field.at ((int) i % kW, (int) i / kW), before[i] * 0.5f) << i;
    EXPECT_FLOAT_EQ (field.getPeak(), 0.125f);
    field.settle();
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_FLOAT_EQ (field.data()[i], before[i] * 0.5f) << i;
}

// Fades are owed until the field is settled: a deposit made between them must still fade
// only from the moment it landed, and the debt is paid before it grows large.
TEST (PhosphorField, EachDepositFadesFromWhenItLanded)
{
    constexpr float dt = 0.016f;
    const float f = std::exp2 (-dt / ui::PhosphorField::kHalfLifeSeconds);
    ui::PhosphorField field (kW, kH);
    const auto centreOf = [] (int column, int row) {
        return std::pair { ((float) column + 0.5f) / (float) kW, ((float) row + 0.5f) / (float) kH };
    };
    // Kept in double so that the reference adds little rounding of its own. The cells are 20
    // columns apart, so no deposit touches another's cell.
    std::vector<double> expected (8, 0.0); // cells (10 + 20 k, 30) of the field
    bool settledByItself = false;
    for (int frame = 0; frame < 60; ++frame)
    {
        const int k = frame % 8;
        const auto [x, y] = centreOf (10 + 20 * k, 30);
        const float energy = 0.05f + 0.01f * (float) k;
        field.deposit (x, y, energy);
        expected[(size_t) k] += energy;

        field.fade (dt);
        for (auto& e : expected)
            e *= f;
        // Looked at right after a fade and before the explicit settle below, so only a debt the
        // field paid by itself counts.
        settledByItself = settledByItself || (frame > 0 && field.isSettled());
        if (frame == 40)
            field.settle(); // as a render does

        // The tolerance is relative: a cell not yet reached has a tolerance of zero and must read
        // exactly 0.
        for (int j = 0; j < 8; ++j)
            ASSERT_NEAR (field.at (10 + 20 * j, 30), expected[(size_t) j], 1.0e-5 * expected[(size_t) j])
                << "frame " << frame << ", cell " << j;
    }
    EXPECT_TRUE (settledByItself);
    field.settle();
    EXPECT_FLOAT_EQ (field.data()[30 * kW + 10], field.at (10, 30));
}

TEST (PhosphorField, FadeDependsOnElapsedTimeNotOnFrameRate)
{
    // 0.3 s at any frame rate: all end at 2^-5 of the start.
    for (int fps : { 30, 50, 60, 120, 240 })
    {
        ui::PhosphorField field (kW, kH);
        field.deposit (0.5f, 0.5f, 16.0f);
        // Rounded because 0.3 * fps can fall just below a whole number, and a plain cast would
        // then lose a frame.
        for (int frame = 0; frame < (int) std::lround (0.3 * fps); ++frame)
            field.fade (1.0f / (float) fps);
        // Each cell starts at 16 / 4 = 4, and 0.3 s is five half-lives, hence the division by 32.
        EXPECT_NEAR (field.at (160, 85), 4.0f / 32.0f, 1e-4f) << fps;
        EXPECT_NEAR (field.getPeak(), 4.0f / 32.0f, 1e-4f) << fps;
    }
}

TEST (PhosphorField, FadeZeroesAFieldThatFallsBelowVisibility)
{
    ui::PhosphorField field (kW, kH);
    field.deposit (0.5f, 0.5f, 4.0f / 250.0f); // peak 1/250, just visible
    field.deposit (0.2f, 0.2f, 0.0001f);
    ASSERT_TRUE (field.isVisible());

    // 0.01 s leaves about 0.89 of the light, taking the peak from 1/250 to about 1/281. Every cell
    // must then be exactly zero, the faint second deposit included.
    field.fade (0.01f);
    EXPECT_EQ (field.getPeak(), 0.0f);
    EXPECT_EQ (litCells (field), 0);
    EXPECT_FALSE (field.isVisible());
}

TEST (PhosphorField, BadTimeStepsChangeNothing)
{
    ui::PhosphorField field (kW, kH);
    field.deposit (0.5f, 0.5f, 1.0f);
    // Unchecked, a negative step would brighten the field and positive infinity would blacken it.
    // NaN fails every ordered comparison, so a plain test for dt <= 0 would let it through.
    for (float dt : { 0.0f, -0.1f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity() })
        field.fade (dt);
    EXPECT_FLOAT_EQ (field.getPeak(), 0.25f);
    EXPECT_FLOAT_EQ (field.at (159, 84), 0.25f);
}

TEST (PhosphorField, UnevenFramesFadeLikeOneLongFrame)
{
    ui::PhosphorField steady (kW, kH), jittery (kW, kH);
    steady.deposit (0.5f, 0.5f, 8.0f);
    jittery.deposit (0.5f, 0.5f, 8.0f);

    steady.fade (0.1f);
    // The steps add up to 0.1 s.
    for (float dt : { 0.004f, 0.031f, 0.016f, 0.0165f, 0.0325f })
        jittery.fade (dt);

    EXPECT_NEAR (jittery.getPeak(), steady.getPeak(), 1e-5f);
    EXPECT_NEAR (jittery.at (160, 85), steady.at (160, 85), 1e-5f);
}
