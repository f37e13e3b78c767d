#include "support/TruePeak.h"

#include <algorithm>
#include <cmath>

#include "dsp/TruePeakKernel.h"

namespace test
{
double limiterDetectedPeak (const std::vector<float>& signal, size_t from, size_t to)
{
    static const auto kernel = dsp::designTruePeakKernel();
    to = std::min (to, signal.size());
    double peak = 0.0;
    // Window ending at sample n: the first tap meets the newest sample.
    for (size_t n = std::max (from, (size_t) dsp::kTruePeakTaps - 1); n < to; ++n)
    {
        peak = std::max (peak, (double) std::abs (signal[n - 12])); // the centre of the window
        for (const auto& branch : kernel)
        {
            double sum = 0.0;
            for (int j = 0; j < dsp::kTruePeakTaps; ++j)
                sum += branch[(size_t) j] * signal[n - (size_t) j];
            peak = std::max (peak, std::abs (sum));
        }
    }
    return peak;
}
} // namespace test
