#pragma once

namespace ui
{
// The printed scale of the rack's meters: the marks in dB and where the needle points
// for each, in degrees from straight up (positive to the right).
struct VuScaleMark
{
    float db, degrees;
};

inline constexpr VuScaleMark kVuScaleMarks[] { { -20.0f, -45.0f }, { -10.0f, -30.0f }, { -7.0f, -20.0f },
                                              { -5.0f, -11.0f },  { -3.0f, 0.0f },    { -2.0f, 7.0f },
                                              { -1.0f, 15.0f },   { 0.0f, 23.0f },    { 1.0f, 30.0f },
                                              { 2.0f, 36.0f },    { 3.0f, 42.0f } };

// dB to degrees by straight lines between the marks; beyond the ends, the end marks.
float vuScaleDegrees (float db) noexcept;

// Where the needle points for a gain reduction in dB: reduction only (positive values
// read as 0), at most 20 dB, and a non-finite value reads as none.
float vuAngleDegrees (float gainReductionDb) noexcept;
} // namespace ui
