/*
 * Turns decibels into needle angles by searching an ascending table of marks and interpolating
 * between the two that enclose the value.
 */
#include "displays/VuScale.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ui
{
float vuScaleDegrees (float db) noexcept
{
    // The negated test also sends NaN to the first mark.
    if (! (db > kVuScaleMarks[0].db))
        return kVuScaleMarks[0].degrees;
    for (size_t i = 1; i < std::size (kVuScaleMarks); ++i)
        if (db <= kVuScaleMarks[i].db)
        {
            // For example, -4 dB is halfway from -5 to -3, giving -5.5 degrees.
            const float t = (db - kVuScaleMarks[i - 1].db) / (kVuScaleMarks[i].db - kVuScaleMarks[i - 1].db);
            return kVuScaleMarks[i - 1].degrees + t * (kVuScaleMarks[i].degrees - kVuScaleMarks[i - 1].degrees);
        }
    return kVuScaleMarks[std::size (kVuScaleMarks) - 1].degrees;
}

float vuAngleDegrees (float gainReductionDb) noexcept
{
    const float v = std::isfinite (gainReductionDb) ? std::min (0.0f, gainReductionDb) : 0.0f;
    return vuScaleDegrees (std::clamp (v, -20.0f, 3.0f));
}
} // namespace ui
