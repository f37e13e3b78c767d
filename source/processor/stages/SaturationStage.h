#pragma once

#include <array>
#include <cmath>

#include "dsp/AntiAliasedCurves.h"
#include "dsp/ParameterRamp.h"
#include "dsp/SaturationCurves.h"
#include "dsp/ScopeRing.h"
#include "dsp/StageFrame.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The saturation stage: DRIVE into one of two soft curves through a first-order
// antiderivative quotient, a fixed make-up, and a 5 Hz DC blocker, on the first two
// channels of the working buffer. It owns its memories and its drive glide.
struct SaturationStage
{
    static constexpr int kAntiAliasedChannels = 2;
    static constexpr double kDcBlockerHz = 5.0;
    static constexpr float kDcCoeffUnprepared = 0.995f;

    // The longest run of samples the stage works on at once: its scratch arrays live on the
    // stack.
    static constexpr int kChunk = 256;

    // Each sample's drive gain into the curve and make-up after it.
    struct DriveRun
    {
        const float* gains;
        const float* compensations;
        bool glides; // false: every sample has the first one's values
    };

    struct Channel
    {
        double prevInput = 0.0;
        double prevArg = 0.0;
        double prevAntiderivative = 0.0;
        float cachedDrive = -1.0f;
        bool cachedSymmetric = false;
        float dcX1 = 0.0f;
        float dcY1 = 0.0f;

        // The anti-aliased curve's values for n ≤ kChunk samples, before the make-up.
        void curve (const float* samples, double* quotients, int n, const DriveRun& drive, bool symmetric) noexcept;

    private:
        // The curve's antiderivative quotients of the run, into `quotients`.
        void quotientsAtOneDrive (const float* x, double* quotients, int n, float k, dsp::SoftCurve curve) noexcept;
        void quotientsAtGlidingDrive (const float* x, double* quotients, int n, const float* k,
                                      dsp::SoftCurve curve) noexcept;
    };

    // One call's controls.
    struct Call
    {
        float drive = 0.0f; // DRIVE, 0 … 100
        bool symmetric = false; // "ODD": tanh alone
        bool bypassed = false;
    };

    // New coefficients for a new processing rate; the quotients start from rest.
    void prepare (double processingRate) noexcept
    {
        drive.setRate (processingRate);
        dcCoeff = (float) std::exp (-2.0 * 3.14159265358979323846 * kDcBlockerHz / processingRate);
        for (auto& c : channels)
        {
            c.prevInput = 0.0;
            c.prevArg = 0.0;
            c.prevAntiderivative = 0.0;
            c.cachedDrive = -1.0f;
        }
    }

    // A new playback: the drive where its control is, the DC blockers from rest.
    void startPlayback (float driveValue) noexcept
    {
        drive.jumpTo (driveValue);
        for (auto& c : channels)
            c.dcX1 = c.dcY1 = 0.0f;
    }

    // The stage on a working buffer inside its frame; the scope sees channel 0 as it leaves.
    void process (juce::AudioBuffer<float>& buffer, dsp::StageFrame& frame, const Call& call,
                  dsp::ScopeRing<1>& scope) noexcept;

    std::array<Channel, kAntiAliasedChannels> channels;
    float dcCoeff = kDcCoeffUnprepared;
    dsp::ParameterRamp drive; // DRIVE, 0 … 100

private:
    // The make-up and the DC blocker on the curve's values, mixed into the dry samples with
    // the frame's weights, both channels in one loop so that their recursions overlap.
    template <size_t NumChannels>
    void blockDcAndMix (float* const* samples, const double (*quotients)[kChunk], const float* mix, int n,
                        const DriveRun& driveRun) noexcept;
};
