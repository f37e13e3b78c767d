#pragma once

#include <cmath>

namespace dsp
{
// The rack's one pair of level conversions; every stage uses exactly these constants.
inline float dbToGain (float db) noexcept { return std::exp (db * 0.115129255f); }
inline double dbToGain (double db) noexcept { return std::exp (db * 0.115129255); }
inline float gainToDb (float gain) noexcept { return 8.685889f * std::log (gain); }

// The pipeline's own gains (input, output, limiter ceiling) are converted in double.
inline float dbToGainInDouble (float db) noexcept { return (float) std::exp ((double) db * std::log (10.0) / 20.0); }

// One-pole smoothing coefficient for a time constant in seconds.
inline double onePoleCoeff (double seconds, double rate) noexcept { return std::exp (-1.0 / (seconds * rate)); }

// Ramp lengths in samples for fades that must survive any sample rate.
inline int rampLength (double seconds, double rate) noexcept
{
    const double samples = seconds * rate;
    if (! std::isfinite (samples) || samples < 1.0)
        return 1;
    const double rounded = std::round (samples);
    return rounded > 4194304.0 ? 4194304 : (int) rounded;
}
} // namespace dsp
