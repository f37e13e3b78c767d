#pragma once

namespace ui
{
// The moving coil behind the rack's needles: a damped spring (13.5 rad/s, damping 0.81)
// integrated in fixed 1 ms steps, so the motion does not depend on the display's frame
// rate. It covers 90 % of a step in about 0.22 s and overshoots by about 1.2 %.
struct NeedleMovement
{
    static constexpr double kStep = 0.001;        // seconds per integration step
    static constexpr double kMaxElapsed = 0.25;   // longest stretch one call integrates
    static constexpr double kStiffness = 182.25;  // natural frequency squared
    static constexpr double kDamping = 21.87;     // 2 * damping ratio * natural frequency

    double target = 0.0;
    double position = 0.0;
    double velocity = 0.0;
    double pending = 0.0; // elapsed time not yet integrated, under one step

    // Moves on by dt seconds (at most kMaxElapsed). A dt that is not finite or not
    // positive is ignored.
    void advance (double dt) noexcept;
};
} // namespace ui
