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

// A second-order section with fixed coefficients, in transposed direct form II and in
// double. A filter at a ten-thousandth of the processing rate (a 50 Hz bump at 4x
// 192 kHz) has its poles so close to 1 that float coefficients and float memories turn
// rounding into low-frequency noise; in double it stays far below anything audible.
struct DoubleBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;

    void setCoefficients (const BiquadCoefficients& c) noexcept
    {
        b0 = c.b0;
        b1 = c.b1;
        b2 = c.b2;
        a1 = c.a1;
        a2 = c.a2;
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
