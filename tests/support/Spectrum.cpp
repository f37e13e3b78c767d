/*
 * Measures unwanted spectral content relative to a tone, in decibels. A frame is weighted with a
 * Blackman-Harris window and correlated with single frequencies, so no FFT or power-of-two length
 * is needed. Powers are not normalised for the window; they only make sense as ratios taken with
 * the same window.
 */
#include "support/Spectrum.h"

#include <algorithm>
#include <cmath>

namespace test
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// Power of one frequency in a windowed frame.
double power (const std::vector<float>& s, size_t from, const std::vector<double>& window, double frequency,
              double rate)
{
    // Reads window.size() samples from the start index without a bounds check, so the caller has
    // to keep the frame inside the signal.
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < window.size(); ++i)
    {
        const double x = window[i] * (double) s[from + i];
        const double w = 2.0 * kPi * frequency * (double) i / rate;
        re += x * std::cos (w);
        im -= x * std::sin (w);
    }
    return re * re + im * im;
}

std::vector<double> blackmanHarris (size_t length)
{
    std::vector<double> w (length);
    for (size_t i = 0; i < length; ++i)
    {
        // Dividing by length - 1 makes both ends of the window equal; the length must be at least
        // 2.
        const double x = 2.0 * kPi * (double) i / (double) (length - 1);
        w[i] = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x);
    }
    return w;
}

// Power of the bins of a windowed frame from low to high Hz, at its bin spacing.
double bandPower (const std::vector<float>& s, size_t from, const std::vector<double>& window, double low,
                  double high, double rate)
{
    const double spacing = rate / (double) window.size();
    double sum = 0.0;
    // Starts at the first bin at or above low: 4800 samples at 48 kHz give 10 Hz spacing, so a low
    // edge of 95 Hz starts at 100.
    for (double f = std::ceil (low / spacing) * spacing; f <= high; f += spacing)
        sum += power (s, from, window, f, rate);
    return sum;
}
} // namespace

double bandDbc (const std::vector<float>& s, size_t from, size_t frameLength, double low, double high,
                double tone, double rate)
{
    const auto window = blackmanHarris (frameLength);
    const double band = bandPower (s, from, window, low, high, rate);
    // Bins must be no more than 20 Hz apart for one to be sure to land in this band.
    const double toneBand = bandPower (s, from, window, tone - 10.0, tone + 10.0, rate);
    return 10.0 * std::log10 (std::max (band, 1e-300) / std::max (toneBand, 1e-300));
}

double betweenHarmonicsDbc (const std::vector<float>& s, size_t from, size_t frameLength, double fundamental,
                            double rate)
{
    const auto window = blackmanHarris (frameLength);
    const double tone = power (s, from, window, fundamental, rate);
    double between = 0.0;
    // Probes midway between harmonics, where a purely periodic signal has little energy: 500,
    // 1500, 2500 Hz for a 1 kHz fundamental.
    for (double f = 0.5 * fundamental; f < 0.5 * rate; f += fundamental)
        between += power (s, from, window, f, rate);
    return 10.0 * std::log10 (std::max (between, 1e-30) / std::max (tone, 1e-30));
}

double worstBetweenHarmonicsDbc (const std::vector<float>& s, size_t from, size_t to, double fundamental,
                                 double rate)
{
    // Frames of 10 ms, 480 samples at 48 kHz, overlap by three quarters so a short burst isn't
    // missed. The window's main lobe then reaches about 400 Hz to either side, so the fundamental
    // should lie above roughly 800 Hz.
    const auto frame = (size_t) std::lround (0.01 * rate);
    // Returned unchanged when no whole frame fits in the range.
    double worst = -400.0;
    for (size_t start = from; start + frame <= std::min (to, s.size()); start += frame / 4)
        worst = std::max (worst, betweenHarmonicsDbc (s, start, frame, fundamental, rate));
    return worst;
}
} // namespace test
