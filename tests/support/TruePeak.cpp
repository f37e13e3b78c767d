#include "support/TruePeak.h"

#include <algorithm>
#include <cmath>

namespace test
{
namespace
{
constexpr int kPhases = 8;
constexpr int kHalfTaps = 32; // host samples each side

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

double kaiserSinc (double t)
{
    const double pi = 3.14159265358979323846;
    const double x = t / (double) kHalfTaps;
    if (std::abs (x) >= 1.0)
        return 0.0;
    const double sinc = std::abs (t) < 1e-12 ? 1.0 : std::sin (pi * t) / (pi * t);
    return sinc * besselI0 (10.0 * std::sqrt (1.0 - x * x)) / besselI0 (10.0);
}
} // namespace

double truePeak (const std::vector<float>& signal, size_t from, size_t to)
{
    to = std::min (to, signal.size());
    double peak = 0.0;
    for (size_t n = from; n < to; ++n)
    {
        for (int phase = 0; phase < kPhases; ++phase)
        {
            const double offset = (double) phase / kPhases;
            double sum = 0.0;
            for (int k = -kHalfTaps; k <= kHalfTaps; ++k)
            {
                const long index = (long) n + k;
                if (index < 0 || index >= (long) signal.size())
                    continue;
                sum += signal[(size_t) index] * kaiserSinc (offset - k);
            }
            peak = std::max (peak, std::abs (sum));
        }
    }
    return peak;
}
} // namespace test
