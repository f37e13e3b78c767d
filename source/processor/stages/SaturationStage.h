#pragma once

#include <array>
#include <cmath>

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

    // Below this argument step the antiderivative quotient is ill-conditioned, so the
    // curve is read at the midpoint instead.
    static constexpr double kQuotientMinStep = 1e-6;

    struct Channel
    {
        double prevInput = 0.0;
        double prevArg = 0.0;
        double prevAntiderivative = 0.0;
        float cachedDrive = -1.0f;
        bool cachedSymmetric = false;
        float dcX1 = 0.0f;
        float dcY1 = 0.0f;

        // One sample through the first-order antiderivative curve and the DC blocker.
        float process (float x, float k, bool symmetric, float comp, float blockerCoeff) noexcept
        {
            // A new drive or curve re-bases the previous argument, so the quotient never
            // spans two different gains (that would click).
            if (k != cachedDrive || symmetric != cachedSymmetric)
            {
                cachedDrive = k;
                cachedSymmetric = symmetric;
                prevArg = prevInput * (double) k;
                prevAntiderivative = dsp::saturationAntiderivative (prevArg, symmetric);
            }

            const double arg = (double) x * (double) k;
            prevInput = (double) x;

            const double antiderivative = dsp::saturationAntiderivative (arg, symmetric);
            const double step = arg - prevArg;
            const double quotient = std::abs (step) > kQuotientMinStep
                                        ? (antiderivative - prevAntiderivative) / step
                                        : (double) dsp::saturationCurve ((float) ((arg + prevArg) * 0.5), symmetric);

            // The half step undoes the quotient's half-sample smoothing in the linear
            // region, so quiet signals keep their treble.
            const float s = (float) (quotient + 0.5 * step) * comp;

            prevArg = arg;
            prevAntiderivative = antiderivative;

            const float y = blockerCoeff * dcY1 + (s - dcX1);
            dcX1 = s;
            dcY1 = y;
            return y;
        }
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
};
