#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/Biquad.h"
#include "dsp/Decibels.h"
#include "dsp/NothingAlongside.h"
#include "dsp/ParameterRamp.h"
#include "dsp/StageFrame.h"
#include "dsp/StereoBiquad.h"

// What the FET and the opto compressor share around their detectors: where the
// detectors listen (external key or the stage's own input), the mid/side matrix, the
// sidechain high-pass, the listen path and the mix back into the stage frame. The two
// stages differ only in the detector they plug in.
namespace stages
{
// Choice order of the compressors' stereo switches: "L/R", "M/S", "Mid", "Side".
enum class StereoMode
{
    linked = 0,  // one detector on the louder channel, one gain for both
    midSide = 1, // mid and side detected and compressed separately
    midOnly = 2, // side passes untouched
    sideOnly = 3 // mid passes untouched
};

// A one-channel buffer has no stereo image to split, so it always runs linked.
inline StereoMode stereoModeFor (float rawChoice, int numChannels) noexcept
{
    if (numChannels < 2)
        return StereoMode::linked;
    return (StereoMode) std::clamp (std::lround (rawChoice), 0L, 3L);
}

// Butterworth high-pass in both sidechains; 20 Hz is its lowest setting, it is never out.
inline constexpr double kSidechainQ = 0.70710678118654752440;

using SidechainFilters = std::array<dsp::Biquad, 2>;

inline void designSidechain (SidechainFilters& filters, float cutoff, double rate) noexcept
{
    for (auto& f : filters)
        f.setHighPass (cutoff, rate, kSidechainQ);
}

inline void clearSidechain (SidechainFilters& filters) noexcept
{
    for (auto& f : filters)
        f.clearMemories();
}

// The pipeline's oversampled sidechain key for one stage call: key sample i of channel c
// is channels[c][offset + i], aligned with sample i of the buffer. count 0 means no key.
struct Key
{
    std::array<const float*, 2> channels { nullptr, nullptr };
    int count = 0;
    int offset = 0;
};

// The detectors' two inputs for one call, already aligned with the buffer: sample i of
// `first` and `second` belongs to sample i of the buffer. `second` is null for a
// one-channel buffer. A one-channel key feeds both inputs.
struct DetectorSource
{
    const float* first = nullptr;
    const float* second = nullptr;
};

inline DetectorSource detectorSource (const juce::AudioBuffer<float>& buffer, bool externalKeyOn,
                                      const Key& key) noexcept
{
    const bool stereo = buffer.getNumChannels() > 1;
    if (externalKeyOn && key.count > 0)
    {
        const float* second = key.channels[(size_t) std::min (1, key.count - 1)];
        return { key.channels[0] + key.offset, stereo ? second + key.offset : nullptr };
    }
    return { buffer.getReadPointer (0), stereo ? buffer.getReadPointer (1) : nullptr };
}

// What the sidechain sounds like, back in left/right terms.
inline std::pair<float, float> listenPair (StereoMode mode, float e0, float e1) noexcept
{
    switch (mode)
    {
        case StereoMode::midSide: return { e0 + e1, e0 - e1 };
        case StereoMode::midOnly: return { e0, e0 };
        case StereoMode::sideOnly: return { e1, e1 };
        case StereoMode::linked: break;
    }
    return { e0, e1 };
}

// The detector inputs of sample i before the sidechain filters: left/right, or mid/side
// when the mode splits.
inline std::pair<float, float> matrixedInputs (const DetectorSource& source, int i, float gain,
                                               StereoMode mode) noexcept
{
    const float d0 = gain * source.first[i];
    const float d1 = source.second != nullptr ? gain * source.second[i] : 0.0f;
    if (mode == StereoMode::linked)
        return { d0, d1 };
    return { (d0 + d1) / 2.0f, (d0 - d1) / 2.0f };
}

// The filtered detector inputs of sample i.
inline std::pair<float, float> detectorInputs (const DetectorSource& source, int i, float gain, StereoMode mode,
                                               SidechainFilters& filters) noexcept
{
    const auto [d0, d1] = matrixedInputs (source, i, gain, mode);
    const float e0 = (float) filters[0].process (d0);
    const float e1 = source.second != nullptr ? (float) filters[1].process (d1) : 0.0f;
    return { e0, e1 };
}

// The louder detector input, as the linked detector hears it.
inline float linkedMagnitude (float e0, float e1, bool stereo) noexcept
{
    return stereo ? std::max (std::abs (e0), std::abs (e1)) : std::abs (e0);
}

// The detector magnitudes of n samples from `start`, as detectorInputs and linkedMagnitude
// give them one at a time, handed out a sample at a time: a detector's recursion over the
// chunk before can carry the sidechain filters' recursion along in its loop, so the two
// waits overlap instead of adding up; finish() completes whatever it did not take and
// hands the filters back. When both filters share one design (they always do: the stage
// designs them together) their two recursions run side by side in one vector, with the
// same operations in the same order, so the same bits.
class MagnitudeSteps
{
public:
    MagnitudeSteps (const DetectorSource& s, int start, int n, float g, StereoMode m, bool stereoOut,
                    SidechainFilters& f, float* magnitude0, float* magnitude1) noexcept
        : source (s), filters (f), out0 (magnitude0), out1 (magnitude1), first (start), count (n), gain (g),
          mode (m), stereoOutput (stereoOut)
    {
        const auto& f0 = filters[0];
        const auto& f1 = filters[1];
        const bool shared = f0.b0 == f1.b0 && f0.b1 == f1.b1 && f0.b2 == f1.b2 && f0.a1 == f1.a1 && f0.a2 == f1.a2;
        if (source.second == nullptr || ! shared)
        {
            // One channel, or designs that never differ in the stages: all at once, one
            // filter at a time, their memories in locals so the recursion stays in registers.
            SidechainFilters local = filters;
            for (int k = 0; k < count; ++k)
            {
                const auto [e0, e1] = detectorInputs (source, first + k, gain, mode, local);
                store (k, e0, e1);
            }
            filters = local;
            done = count;
            return;
        }
        paired = true;
        pair.setCoefficients ({ f0.b0, f0.b1, f0.b2, f0.a1, f0.a2 });
        pair.s1 = dsp::StereoBiquad::Pair { f0.s1, f1.s1 };
        pair.s2 = dsp::StereoBiquad::Pair { f0.s2, f1.s2 };
    }

    // One more sample, if any is left.
    void operator()() noexcept
    {
        if (done < count)
            stepOne();
    }

    void finish() noexcept
    {
        while (done < count)
            stepOne();
        if (! paired)
            return;
        filters[0].s1 = pair.s1[0];
        filters[0].s2 = pair.s2[0];
        filters[1].s1 = pair.s1[1];
        filters[1].s2 = pair.s2[1];
    }

private:
    void store (int k, float e0, float e1) noexcept
    {
        out0[k] = mode == StereoMode::linked ? linkedMagnitude (e0, e1, stereoOutput) : std::abs (e0);
        out1[k] = std::abs (e1);
    }

    void stepOne() noexcept
    {
        const auto [d0, d1] = matrixedInputs (source, first + done, gain, mode);
        const double x[2] { d0, d1 };
        double y[2];
        pair.process<2> (x, y);
        store (done, (float) y[0], (float) y[1]);
        ++done;
    }

    DetectorSource source;
    SidechainFilters& filters;
    dsp::StereoBiquad pair;
    float* out0;
    float* out1;
    int first, count, done = 0;
    float gain;
    StereoMode mode;
    bool stereoOutput, paired = false;
};

// The detector magnitudes of n samples from `start`, all at once.
inline void detectorMagnitudes (const DetectorSource& source, int start, int n, float gain, StereoMode mode,
                                bool stereoOut, SidechainFilters& filters, float* magnitude0, float* magnitude1) noexcept
{
    MagnitudeSteps (source, start, n, gain, mode, stereoOut, filters, magnitude0, magnitude1).finish();
}

// One linked sample x with its gain g and the wet gain, mixed back by m.
inline float linkedOut (float x, float g, float wet, float m) noexcept
{
    return x * g * wet * m + x * (1.0f - m);
}

// Sample i with the detectors' gains g0 (linked or mid) and g1 (side) and the wet gain,
// mixed back by m.
inline void applyGains (StereoMode mode, float* left, float* right, int i, float g0, float g1, float wet,
                        float m) noexcept
{
    if (mode == StereoMode::linked)
    {
        left[i] = linkedOut (left[i], g0, wet, m);
        if (right != nullptr)
            right[i] = linkedOut (right[i], g0, wet, m);
        return;
    }
    const float mid = (left[i] + right[i]) / 2.0f;
    const float side = (left[i] - right[i]) / 2.0f;
    const float midOut = mode == StereoMode::sideOnly ? mid : mid * g0 * wet;
    const float sideOut = mode == StereoMode::midOnly ? side : side * g1 * wet;
    left[i] = (midOut + sideOut) * m + left[i] * (1.0f - m);
    right[i] = (midOut - sideOut) * m + right[i] * (1.0f - m);
}

// What applyGains() does to one channel of n linked samples once the stage has settled in
// (a mix of 1, still spelled out so the bytes agree: an infinite sample turns to NaN).
inline void applyLinkedGains (float* channel, const float* gains, float wet, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        channel[i] = linkedOut (channel[i], gains[i], wet, 1.0f);
}

// Settings of one call of a stereo compressor.
struct CompressorCall
{
    StereoMode mode = StereoMode::linked;
    bool listening = false;
    float inputGain = 1.0f; // drives the detectors; taken back out of the listen signal
    float wetGain = 1.0f;   // on the compressed component(s) only

    // The FET's input and output controls in dB; while either glides, the two gains
    // above follow them sample by sample.
    dsp::ParameterRamp* inputGainDb = nullptr;
    dsp::ParameterRamp* outputGainDb = nullptr;

    bool gainsGlide() const noexcept
    {
        return inputGainDb != nullptr && (inputGainDb->isGliding() || outputGainDb->isGliding());
    }
};

// The per-sample body of both compressors. `Detectors` provides
//   float gainFor (int detector, float magnitude): steps detector 0 (linked or mid) or
//       1 (side) on a magnitude and returns its linear gain;
//   void rest (int detector): what an unused detector does in the Mid and Side modes.
template <typename Detectors>
void runStereoCompressor (juce::AudioBuffer<float>& buffer, dsp::StageFrame& frame, const DetectorSource& source,
                          SidechainFilters& filters, const CompressorCall& call, Detectors& detectors) noexcept
{
    const int numSamples = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    const StereoMode mode = call.mode;
    const bool gainsGlide = call.gainsGlide();

    // The filters' memories in locals for the call, so their recursion stays in registers.
    SidechainFilters callFilters = filters;
    for (int i = 0; i < numSamples; ++i)
    {
        frame.lift.step();

        float t = call.inputGain;
        float wet = call.wetGain;
        if (gainsGlide)
        {
            t = dsp::dbToGain (call.inputGainDb->next());
            wet = dsp::dbToGain (call.outputGainDb->next()) * t;
        }

        const auto [e0, e1] = detectorInputs (source, i, t, mode, callFilters);
        const float q = frame.lift.fraction();

        if (call.listening)
        {
            const auto [l0, l1] = listenPair (mode, e0, e1);
            left[i] = l0 / t * q + left[i] * (1.0f - q);
            if (right != nullptr)
                right[i] = l1 / t * q + right[i] * (1.0f - q);
            frame.enableRamp.getNextValue(); // the ramp keeps time while listening
            continue;
        }

        if (mode == StereoMode::linked)
        {
            const float g = detectors.gainFor (0, linkedMagnitude (e0, e1, right != nullptr));
            applyGains (mode, left, right, i, g, 1.0f, wet, q * frame.enableRamp.getNextValue());
            continue;
        }

        float gm = 1.0f;
        float gs = 1.0f;
        if (mode == StereoMode::sideOnly)
            detectors.rest (0);
        else
            gm = detectors.gainFor (0, std::abs (e0));
        if (mode == StereoMode::midOnly)
            detectors.rest (1);
        else
            gs = detectors.gainFor (1, std::abs (e1));

        applyGains (mode, left, right, i, gm, gs, wet, q * frame.enableRamp.getNextValue());
    }
    filters = callFilters;
}

// The longest run of samples a block detector is handed at once.
inline constexpr int kDetectorChunk = 256;

// The same body for detectors that work a block at a time (feed-forward ones, whose input
// does not depend on their output). `Detectors` provides
//   void beginChunk (int n): once per chunk of n samples, listening or not;
//   template <typename Alongside>
//   void gainsFor (int detector, const float* magnitudes, float* gains, int n, Alongside& alongside):
//       steps detector 0 (linked or mid) or 1 (side) over the chunk's n magnitudes, calling
//       alongside() once per step of its recursion.
// Fixed-size chunks keep the scratch on the stack. The next chunk's magnitudes are worked
// out alongside the first detector's recursion over this one. Listening runs per sample.
template <typename Detectors>
void runStereoCompressorInBlocks (juce::AudioBuffer<float>& buffer, dsp::StageFrame& frame,
                                  const DetectorSource& source, SidechainFilters& filters, const CompressorCall& call,
                                  Detectors& detectors) noexcept
{
    constexpr int kChunk = kDetectorChunk;
    const int numSamples = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    const StereoMode mode = call.mode;
    const bool stereo = source.second != nullptr;
    const float wet = call.wetGain;

    float magnitudes[2][2][kChunk]; // this chunk's and the next one's
    float gains[2][kChunk];
    int current = 0;
    bool magnitudesReady = false;
    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int n = std::min (kChunk, numSamples - start);
        detectors.beginChunk (n);
        if (call.listening)
        {
            for (int k = 0; k < n; ++k)
            {
                const auto [e0, e1] = detectorInputs (source, start + k, call.inputGain, mode, filters);
                frame.lift.step();
                const float q = frame.lift.fraction();
                const auto [l0, l1] = listenPair (mode, e0, e1);
                left[start + k] = l0 / call.inputGain * q + left[start + k] * (1.0f - q);
                if (right != nullptr)
                    right[start + k] = l1 / call.inputGain * q + right[start + k] * (1.0f - q);
                frame.enableRamp.getNextValue(); // the ramp keeps time while listening
            }
            continue;
        }

        auto& these = magnitudes[current];
        auto& next = magnitudes[1 - current];
        if (! magnitudesReady)
            detectorMagnitudes (source, start, n, call.inputGain, mode, right != nullptr, filters, these[0],
                                these[1]);
        const int nextStart = start + kChunk;
        MagnitudeSteps alongside (source, nextStart, std::clamp (numSamples - nextStart, 0, kChunk),
                                  call.inputGain, mode, right != nullptr, filters, next[0], next[1]);
        dsp::NothingAlongside nothing;

        std::fill_n (gains[1], n, 1.0f);
        if (mode != StereoMode::sideOnly)
            detectors.gainsFor (0, these[0], gains[0], n, alongside);
        else
            std::fill_n (gains[0], n, 1.0f);
        if (mode != StereoMode::linked && mode != StereoMode::midOnly && stereo)
            detectors.gainsFor (1, these[1], gains[1], n, nothing);
        alongside.finish();
        current = 1 - current;
        magnitudesReady = true;

        if (frame.isSettledIn())
        {
            if (mode == StereoMode::linked)
            {
                // applyGains() channel by channel, in loops plain enough to run in vector lanes.
                applyLinkedGains (left + start, gains[0], wet, n);
                if (right != nullptr)
                    applyLinkedGains (right + start, gains[0], wet, n);
            }
            else
                for (int k = 0; k < n; ++k)
                    applyGains (mode, left, right, start + k, gains[0][k], gains[1][k], wet, 1.0f);
        }
        else
            for (int k = 0; k < n; ++k)
            {
                frame.lift.step();
                const float m = frame.lift.fraction() * frame.enableRamp.getNextValue();
                applyGains (mode, left, right, start + k, gains[0][k], gains[1][k], wet, m);
            }
    }
}
} // namespace stages
