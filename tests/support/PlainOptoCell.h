#pragma once

#include <algorithm>
#include <cmath>

#include "dsp/Decibels.h"
#include "dsp/OptoCell.h"

namespace test
{
// One sample of an optical cell as its steps read, every division and comparison spelled
// out: the reference the cell's own shortcuts must equal bit for bit. It runs on the
// cell's fields and coefficients, so both start from the same rate and state.
inline float plainOptoStep (dsp::OptoCell& cell, float v, float thresholdDb, float makeupDb)
{
    if (v > cell.level)
        cell.level = cell.aAttackLevel * cell.level + (1.0f - cell.aAttackLevel) * v;
    else
        cell.level = cell.aReleaseLevel * cell.level + (1.0f - cell.aReleaseLevel) * v;

    const float levelDb = dsp::gainToDb (std::max (cell.level, dsp::OptoCell::kLevelFloor));
    const float target = levelDb > thresholdDb ? (thresholdDb - levelDb) * (2.0f / 3.0f) : 0.0f;

    const float releaseTime = 0.25f + cell.memory;
    if (std::abs (releaseTime - cell.cachedRelease) > 0.002f)
    {
        cell.cachedRelease = releaseTime;
        cell.aReleaseSlow = std::exp (-1.0f / (releaseTime * cell.rate));
    }

    const float cFast = cell.fast > target ? cell.aAttack : cell.aReleaseFast;
    cell.fast = cFast * cell.fast + (1.0f - cFast) * target;
    const float cSlow = cell.slow > target ? cell.aAttack : cell.aReleaseSlow;
    cell.slow = cSlow * cell.slow + (1.0f - cSlow) * target;

    cell.gainReductionDb = (1.0f - cell.memory / 2.0f) * cell.fast + (cell.memory / 2.0f) * cell.slow;

    if (cell.gainReductionDb < -1.0f)
    {
        const float u = std::min (cell.gainReductionDb / -6.0f, 1.0f);
        if (u > cell.memory)
            cell.memory = cell.memory + (u - cell.memory) * cell.kCharge;
    }
    else
    {
        // The cell ends a discharge that no longer moves the memory at exactly 0.
        const float discharged = cell.memory - cell.kDischarge * cell.memory;
        cell.memory = discharged == cell.memory ? 0.0f : discharged;
    }

    return dsp::dbToGain (cell.gainReductionDb + makeupDb);
}
} // namespace test
