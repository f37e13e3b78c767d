#pragma once

#include <cmath>

namespace dsp
{
// Second-order coefficients, already divided by a0.
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Audio-EQ-cookbook high shelf; shelfA is the cookbook's A (10^(dB / 40)) and
// alpha = sin(w0) / (2 q).
inline BiquadCoefficients highShelf (double frequency, double rate, double shelfA, double q) noexcept
{
    const double w0 = 2.0 * 3.14159265358979323846 * frequency / rate;
    const double cosw = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * q);
    const double A = shelfA;
    const double twoSqrtAAlpha = 2.0 * std::sqrt (A) * alpha;

    const double a0 = (A + 1.0) - (A - 1.0) * cosw + twoSqrtAAlpha;
    BiquadCoefficients c;
    c.b0 = A * ((A + 1.0) + (A - 1.0) * cosw + twoSqrtAAlpha) / a0;
    c.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosw) / a0;
    c.b2 = A * ((A + 1.0) + (A - 1.0) * cosw - twoSqrtAAlpha) / a0;
    c.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cosw) / a0;
    c.a2 = ((A + 1.0) - (A - 1.0) * cosw - twoSqrtAAlpha) / a0;
    return c;
}

// Audio-EQ-cookbook peaking bell; the centre gain is peakA squared.
inline BiquadCoefficients peaking (double frequency, double rate, double peakA, double q) noexcept
{
    const double w0 = 2.0 * 3.14159265358979323846 * frequency / rate;
    const double cosw = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * q);

    const double a0 = 1.0 + alpha / peakA;
    BiquadCoefficients c;
    c.b0 = (1.0 + alpha * peakA) / a0;
    c.b1 = -2.0 * cosw / a0;
    c.b2 = (1.0 - alpha * peakA) / a0;
    c.a1 = -2.0 * cosw / a0;
    c.a2 = (1.0 - alpha / peakA) / a0;
    return c;
}

// A second-order section in direct form I, in float: cheap enough to run three per
// sample and channel at the processing rate.
struct FloatBiquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

    void setCoefficients (const BiquadCoefficients& c) noexcept
    {
        b0 = (float) c.b0;
        b1 = (float) c.b1;
        b2 = (float) c.b2;
        a1 = (float) c.a1;
        a2 = (float) c.a2;
    }

    float process (float x) noexcept
    {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void clearMemories() noexcept { x1 = x2 = y1 = y2 = 0.0f; }
};
} // namespace dsp
