/*
 * Banks elapsed time and integrates it in whole kStep steps, updating velocity first so that
 * position moves with the new value.
 */
#include "displays/NeedleMovement.h"

#include <algorithm>
#include <cmath>

namespace ui
{
void NeedleMovement::advance (double dt) noexcept
{
    if (! std::isfinite (dt) || dt <= 0.0)
        return;

    pending += std::min (dt, kMaxElapsed);
    while (pending >= kStep)
    {
        pending -= kStep;
        velocity += kStep * (kStiffness * (target - position) - kDamping * velocity);
        position += kStep * velocity;
    }
}
} // namespace ui
