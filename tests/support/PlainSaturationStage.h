/*
 * Drives each sample into a soft curve by way of its antiderivative, compensates the level,
 * removes DC and blends the result with the dry signal. The stage frame is asked first, and unless
 * it answers process, the buffer is not touched here and the drive ramp just skips the block.
 * Drive gain, compensation and mix are drawn once per sample for both channels, while each channel
 * keeps its own history, which prepare clears.
 */
#pragma once

#include <algorithm>
#include <array>

#include "dsp/ParameterRamp.h"
#include "dsp/StageFrame.h"
#include "processor/stages/SaturationStage.h"
#include "support/PlainSoftCurves.h"

namespace test
{
// The saturation stage one sample at a time with the C library's functions: the reference
// its block passes must follow. The rate-dependent numbers are those of a SaturationStage
// prepared alongside.
struct PlainSaturationStage
{
    struct Channel
    {
        double prevInput = 0.0, prevArg = 0.0, prevAntiderivative = 0.0;
        // A positive drive gain never equals this, so the first sample takes the recomputing
        // branch.
        float cachedDrive = -1.0f;
        bool cachedSymmetric = false;
        float dcX1 = 0.0f, dcY1 = 0.0f;

        float process (float x, float k, bool symmetric, float comp, float blockerCoeff)
        {
            const auto curve = symmetric ? dsp::SoftCurve::symmetric : dsp::SoftCurve::asymmetric;
            // The last input is put through the new drive and curve, so the step measures the
            // movement of the input alone. With a last input of 0.5 and k going from 2 to 3,
            // prevArg becomes 1.5 instead of staying at 1.0.
            if (k != cachedDrive || symmetric != cachedSymmetric)
            {
                cachedDrive = k;
                cachedSymmetric = symmetric;
                prevArg = prevInput * (double) k;
                prevAntiderivative = plainAntiderivative (curve, prevArg);
            }

            const double arg = (double) x * (double) k;
            prevInput = (double) x;
            const double antiderivative = plainAntiderivative (curve, arg);
            const double step = arg - prevArg;
            // A tiny step would divide rounding error by almost nothing, so the curve at the
            // midpoint stands in for the quotient.
            const double quotient = std::abs (step) > 1e-6 ? (antiderivative - prevAntiderivative) / step
                                                           : (double) plainCurve (curve, (float) ((arg + prevArg) * 0.5));
            // For small signals the quotient is about the mean of both arguments, half a sample
            // late. Half the step makes up for it: from 0.01 to 0.03, about 0.02 + 0.01 gives
            // 0.03.
            const float s = (float) (quotient + 0.5 * step) * comp;
            prevArg = arg;
            prevAntiderivative = antiderivative;

            const float y = blockerCoeff * dcY1 + (s - dcX1);
            dcX1 = s;
            dcY1 = y;
            return y;
        }
    };

    SaturationStage settings;
    std::array<Channel, 2> channels;

    void prepare (double processingRate)
    {
        settings.prepare (processingRate);
        channels = {};
    }

    void startPlayback (float drive) { settings.startPlayback (drive); }

    void process (juce::AudioBuffer<float>& buffer, dsp::StageFrame& frame, const SaturationStage::Call& call)
    {
        auto& drive = settings.drive;
        const int numSamples = buffer.getNumSamples();
        drive.setTarget (call.drive);
        if (frame.enter (call.bypassed, false, numSamples) != dsp::StageFrame::Entry::process)
        {
            drive.skip (numSamples);
            return;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            const float m = frame.nextMix();
            const float k = dsp::saturationDriveGain (drive.next());
            const float comp = dsp::saturationCompensation (k);
            for (int ch = 0; ch < std::min (buffer.getNumChannels(), 2); ++ch)
            {
                const float x = buffer.getSample (ch, i);
                const float y = channels[(size_t) ch].process (x, k, call.symmetric, comp, settings.dcCoeff);
                buffer.setSample (ch, i, x * (1.0f - m) + y * m);
            }
        }
    }
};
} // namespace test
