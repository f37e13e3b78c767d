#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "dsp/CharacterBlocks.h"
#include "support/DispatchTargets.h"
#include "support/PlainCharacterBlocks.h"

namespace
{
using Plain = test::PlainCharacterBlocks;

// Equal bit for bit, but that any NaN equals any NaN (which of two NaN operands a vector
// instruction passes on is not the arithmetic under test).
template <typename T>
::testing::AssertionResult sameBits (const std::vector<T>& got, const std::vector<T>& want)
{
    for (size_t i = 0; i < want.size(); ++i)
    {
        if (std::isnan (got[i]) && std::isnan (want[i]))
            continue;
        if (std::memcmp (&got[i], &want[i], sizeof (T)) != 0)
            return ::testing::AssertionFailure() << "at " << i << ": " << got[i] << " instead of " << want[i];
    }
    return ::testing::AssertionSuccess();
}

// Samples and weights as the stage feeds them: loud and tiny values, subnormals, signed
// zeros, and a few infinities and NaNs (the stage forgets them afterwards, but they must
// come out where the per-sample loop puts them). Drives from unity upwards.
struct Material
{
    std::vector<float> x, y, wet, gain, drive;
    std::vector<double> num, offsets;

    explicit Material (size_t n)
    {
        std::mt19937 random (11);
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        const float specials[] { 0.0f, -0.0f, 1e-40f, -3e-39f, 40.0f, std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN() };
        for (size_t i = 0; i < n; ++i)
        {
            const float level = std::pow (10.0f, 3.0f * unit (random));
            x.push_back (i % 37 == 5 ? specials[(i / 37) % std::size (specials)] : level * unit (random));
            y.push_back (unit (random) * 1.3f);
            wet.push_back (0.5f + 0.5f * unit (random));
            gain.push_back (1.0f + 0.4f * unit (random));
            drive.push_back (1.0f + 3.0f * std::abs (unit (random)));
            num.push_back ((double) unit (random) * 0.6666);
            offsets.push_back ((double) unit (random) * 1e-3);
        }
    }
};

TEST (CharacterBlocks, EveryBlockEqualsThePerSampleLoopBitForBitOnEveryDispatchTarget)
{
    constexpr size_t kSpan = 600;
    const Material m (kSpan);

    // Run lengths around the vector widths and the stage's whole run, from odd offsets.
    const size_t lengths[] { 0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 255, 256 };
    const size_t offsets[] { 0, 1, 5, 300 };

    struct Kernel
    {
        const char* name;
        std::function<void (size_t, size_t, bool)> run; // offset, length, plain?
    };

    std::vector<float> floatOut, floatWant;
    std::vector<double> doubleOut, doubleWant, secondOut, secondWant;
    auto floats = [&] (bool plain) -> std::vector<float>& { return plain ? floatWant : floatOut; };
    auto doubles = [&] (bool plain) -> std::vector<double>& { return plain ? doubleWant : doubleOut; };
    auto seconds = [&] (bool plain) -> std::vector<double>& { return plain ? secondWant : secondOut; };

    const Kernel kernels[] {
        { "divideByDrive",
          [&] (size_t o, size_t n, bool plain) {
              auto& out = doubles (plain);
              out = m.num; // in place, as Glue calls it
              (plain ? Plain::divideByDrive : dsp::divideByDrive) (out.data() + o, m.drive.data() + o, out.data() + o, n);
          } },
        { "pushArguments",
          [&] (size_t o, size_t n, bool plain) {
              auto& args = doubles (plain);
              auto& offs = seconds (plain);
              args.assign (kSpan, 0.0);
              offs.assign (kSpan, 0.0);
              std::vector<float> level (m.y.begin(), m.y.end());
              for (auto& v : level)
                  v = std::abs (v);
              (plain ? Plain::pushArguments : dsp::pushArguments) (m.x.data() + o, level.data() + o, m.drive.data() + o,
                                                                    args.data() + o, offs.data() + o, n);
          } },
        { "pushDistortion",
          [&] (size_t o, size_t n, bool plain) {
              auto& out = doubles (plain);
              out = m.num; // in place over the curved values, as Push calls it
              (plain ? Plain::pushDistortion : dsp::pushDistortion) (out.data() + o, m.offsets.data() + o,
                                                                      m.drive.data() + o, m.x.data() + o,
                                                                      out.data() + o, n);
          } },
        { "wetMix",
          [&] (size_t o, size_t n, bool plain) {
              auto& x = floats (plain);
              x = m.x;
              (plain ? Plain::wetMix : dsp::wetMix) (x.data() + o, m.y.data() + o, m.wet.data() + o,
                                                      m.gain.data() + o, n);
          } },
        { "blendMix",
          [&] (size_t o, size_t n, bool plain) {
              auto& x = floats (plain);
              x = m.x;
              (plain ? Plain::blendMix : dsp::blendMix) (x.data() + o, m.y.data() + o, m.wet.data() + o, n);
          } },
    };

    test::forEachDispatchTarget ([&] {
        for (const auto& kernel : kernels)
            for (const size_t o : offsets)
                for (const size_t n : lengths)
                {
                    SCOPED_TRACE (testing::Message() << kernel.name << ", offset " << o << ", length " << n);
                    floatOut = floatWant = m.x;
                    doubleOut = doubleWant = secondOut = secondWant = {};
                    kernel.run (o, n, true);
                    kernel.run (o, n, false);
                    // Outside [o, o + n) nothing is touched either: the whole span is compared.
                    ASSERT_TRUE (sameBits (floatOut, floatWant));
                    ASSERT_TRUE (sameBits (doubleOut, doubleWant));
                    ASSERT_TRUE (sameBits (secondOut, secondWant));
                }
    });
}
} // namespace
