#pragma once

#include <cmath>

namespace dsp
{
// One second-order section in transposed direct form II, in double. It keeps the
// design it was computed for and redesigns only when cutoff, rate or Q move; the
// memories survive a redesign so a moving control does not click.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;

    float designedFrequency = -1.0f;
    double designedRate = 0.0;
    double designedQ = 0.0;

    bool needsDesign (float frequency, double rate, double q) const noexcept
    {
        return frequency != designedFrequency || rate != designedRate || q != designedQ;
    }

    // Cookbook high-pass (bilinear), normalised by a0.
    void setHighPass (float frequency, double rate, double q) noexcept
    {
        if (! needsDesign (frequency, rate, q))
            return;

        const double w = 2.0 * 3.14159265358979323846 * (double) frequency / rate;
        const double cosw = std::cos (w);
        const double alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = (1.0 + cosw) / (2.0 * a0);
        b1 = -(1.0 + cosw) / a0;
        b2 = b0;
        a1 = -2.0 * cosw / a0;
        a2 = (1.0 - alpha) / a0;

        designedFrequency = frequency;
        designedRate = rate;
        designedQ = q;
    }

    double process (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void clearMemories() noexcept { s1 = s2 = 0.0; }
};
} // namespace dsp
