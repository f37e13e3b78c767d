#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/BranchFreeSelect.h"
#include "dsp/Decibels.h"
#include "dsp/ParameterRamp.h"
#include "dsp/VectorMath.h"
#include "processor/stages/StereoDetect.h"

// The FET compressor's laws: a fixed −10 dBFS threshold that the input control drives
// into, a ratio switch, and 1-to-7 attack and release knobs in which 7 is fastest.
namespace fet
{
inline constexpr float kThresholdDb = -10.0f;
inline constexpr float kLevelFloor = 1e-6f;

// 1 − 1/R for "4:1", "8:1", "12:1", "20:1" and "All" (which acts as 100:1).
inline float ratioSlope (float rawRatio) noexcept
{
    static constexpr float slopes[5] { 0.75f, 0.875f, 11.0f / 12.0f, 0.95f, 0.99f };
    const int index = std::clamp ((int) std::trunc (rawRatio), 0, 4);
    return slopes[index];
}

// 800 µs at 1, 20 µs at 7.
inline double attackSeconds (float knob) noexcept { return 0.0008 - ((double) knob - 1.0) * 0.00078 / 6.0; }

// 1.1 s at 1, 50 ms at 7.
inline double releaseSeconds (float knob) noexcept { return 1.1 - ((double) knob - 1.0) * 1.05 / 6.0; }

// The gain computer of detectorStep() alone, for a level already in dB.
inline float smoothedGainDb (float stateDb, float levelDb, float slope, float attack, float release) noexcept
{
    // The FET has no envelope before this point: its level crosses the threshold every
    // few samples on noise, so the target is chosen without a branch.
    const float reduction = (kThresholdDb - levelDb) * slope;
    const float target = dsp::selectWithoutBranch (levelDb > kThresholdDb, reduction, 0.0f);
    // Both smoothing steps are taken and the comparison picks one afterwards, beside the
    // multiplications instead of in front of them: the wait from one state to the next is
    // a multiply, an add and a select. Each step is a · state + (1 − a) · target as ever.
    const float viaAttack = attack * stateDb + (1.0f - attack) * target;
    const float viaRelease = release * stateDb + (1.0f - release) * target;
    return dsp::selectWhereLess (target, stateDb, viaAttack, viaRelease);
}

// One detector step on an instantaneous magnitude (no envelope before the dB
// conversion, which is what makes the FET fast and a little gritty). Returns the new
// smoothed gain in dB.
inline float detectorStep (float stateDb, float magnitude, float slope, float attack, float release) noexcept
{
    return smoothedGainDb (stateDb, dsp::gainToDb (std::max (magnitude, kLevelFloor)), slope, attack, release);
}

// detectorStep() over a block, each step's linear gain written out: the two level
// conversions run over the whole block as vectors, within 1e-6 relative of the C
// library's, and the smoothing in between is detectorStep()'s. Returns the deepest
// state of the block (0 or below); `gains` may be `magnitudes`. Each smoothing step calls
// alongside() once, for independent work that may share the loop's wait.
template <typename Alongside = dsp::NothingAlongside>
inline float detectorBlock (float& stateDb, const float* magnitudes, float* gains, int n, float slope, float attack,
                            float release, Alongside&& alongside = {}) noexcept
{
    dsp::vectorGainToDb (magnitudes, gains, (size_t) n, kLevelFloor);
    float g = stateDb;
    float deepest = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        alongside();
        g = smoothedGainDb (g, gains[i], slope, attack, release);
        gains[i] = g;
        deepest = std::min (deepest, g);
    }
    stateDb = g;
    dsp::vectorDbToGain (gains, gains, (size_t) n);
    return deepest;
}
} // namespace fet

// The FET compressor on the working buffer: its two detectors, its sidechain filters and
// its gliding input and output controls, inside the stage frame the processor hands in.
struct FetStage
{
    // One call's controls, in their own units.
    struct Controls
    {
        float inputDb = 0.0f;
        float outputDb = 0.0f;
        float attack = 4.0f;  // 1 … 7, 7 fastest
        float release = 4.0f; // 1 … 7, 7 fastest
        float ratio = 0.0f;   // choice index
        float sidechainHz = 20.0f;
        float stereo = 0.0f; // choice index
        bool bypassed = false;
        bool listen = false;
        bool externalKey = false;
    };

    // Detector 0 is linked or mid, detector 1 side; dB, at most 0.
    std::array<float, 2> fetGainDb { 0.0f, 0.0f };
    stages::SidechainFilters sidechainFilters;
    double rate = 88200.0;

    // FET_INPUT and FET_OUTPUT in dB.
    dsp::ParameterRamp inputGainDb;
    dsp::ParameterRamp outputGainDb;

    // The coefficients follow on the next call, once the designed rate no longer matches.
    void prepare (double processingRate) noexcept
    {
        rate = processingRate;
        stages::clearSidechain (sidechainFilters);
        inputGainDb.setRate (processingRate);
        outputGainDb.setRate (processingRate);
    }

    void startPlayback (float inputDb, float outputDb) noexcept
    {
        fetGainDb = { 0.0f, 0.0f };
        inputGainDb.jumpTo (inputDb);
        outputGainDb.jumpTo (outputDb);
    }

    // The stage on a working buffer inside its frame; returns the call's gain reduction
    // for the meter (dB, at most 0; 0 when the stage is out or listening).
    float process (juce::AudioBuffer<float>& buffer, dsp::StageFrame& frame, const Controls& controls,
                   const stages::Key& key) noexcept;
};
