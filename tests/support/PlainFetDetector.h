#pragma once

#include "processor/stages/FetStage.h"

namespace test
{
// The FET's gain computer as plain conditionals: the reference its branch-free form
// must equal bit for bit.
inline float plainSmoothedGainDb (float stateDb, float levelDb, float slope, float attack, float release)
{
    const float target = levelDb > fet::kThresholdDb ? (fet::kThresholdDb - levelDb) * slope : 0.0f;
    const float a = target < stateDb ? attack : release;
    return a * stateDb + (1.0f - a) * target;
}
} // namespace test
