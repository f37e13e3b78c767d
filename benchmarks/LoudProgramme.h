#pragma once

#include <cmath>
#include <random>
#include <vector>

namespace bench
{
// The engine benchmarks' material: 64 blocks of 512 stereo frames of a tone plus noise,
// played in a loop. An `amplitude` above 1 keeps a limiter with a ceiling at -1 dB working
// on every block. The peer host feeds x42-dpl exactly this, so the figures compare.
constexpr int kProgrammeBlock = 512;
constexpr int kProgrammeBlocks = 64;

inline std::vector<std::vector<float>> programme (float amplitude)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<std::vector<float>> channels (2, std::vector<float> ((size_t) (kProgrammeBlock * kProgrammeBlocks)));
    for (size_t i = 0; i < channels[0].size(); ++i)
        for (size_t ch = 0; ch < 2; ++ch)
            channels[ch][i] = amplitude * (0.7f * (float) std::sin (0.0654 * (double) i + (double) ch) + 0.3f * noise (random));
    return channels;
}
} // namespace bench
