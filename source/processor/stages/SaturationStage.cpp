#include "processor/stages/SaturationStage.h"

#include <algorithm>

// A steady drive keeps the previous argument from one sample to the next, so each sample
// needs one antiderivative: the block kernel forms them all in vector lanes, then the
// quotients. A new drive or curve first re-bases the previous argument, so the quotient
// never spans two different gains (that would click).
void SaturationStage::Channel::quotientsAtOneDrive (const float* x, double* quotients, int n, float k,
                                                    dsp::SoftCurve curve) noexcept
{
    const bool symmetric = curve == dsp::SoftCurve::symmetric;
    if (k != cachedDrive || symmetric != cachedSymmetric)
    {
        cachedDrive = k;
        cachedSymmetric = symmetric;
        prevArg = prevInput * (double) k;
        dsp::antiderivativeBlock (curve, &prevArg, &prevAntiderivative, 1);
    }

    double args[kChunk];
    for (int i = 0; i < n; ++i)
        args[i] = (double) x[i] * (double) k;
    dsp::antiAliasedCurveBlock (curve, args, quotients, (size_t) n, prevArg, prevAntiderivative);
}

// A gliding drive re-bases at every sample: each quotient pairs the argument with the
// previous input at the same gain, so each sample needs two antiderivatives. Where the
// gain holds, the re-based argument is the previous argument itself, bit for bit.
void SaturationStage::Channel::quotientsAtGlidingDrive (const float* x, double* quotients, int n, const float* k,
                                                        dsp::SoftCurve curve) noexcept
{
    double args[kChunk], bases[kChunk], antiderivatives[kChunk], baseAntiderivatives[kChunk];
    double previous = prevInput;
    for (int i = 0; i < n; ++i)
    {
        args[i] = (double) x[i] * (double) k[i];
        bases[i] = previous * (double) k[i];
        previous = (double) x[i];
    }
    dsp::antiderivativeBlock (curve, args, antiderivatives, (size_t) n);
    dsp::antiderivativeBlock (curve, bases, baseAntiderivatives, (size_t) n);
    for (int i = 0; i < n; ++i)
        quotients[i] = dsp::antiAliasedQuotient (curve, args[i], bases[i], antiderivatives[i], baseAntiderivatives[i]);

    cachedDrive = k[n - 1];
    cachedSymmetric = curve == dsp::SoftCurve::symmetric;
    prevArg = args[n - 1];
    prevAntiderivative = antiderivatives[n - 1];
}

void SaturationStage::Channel::curve (const float* samples, double* quotients, int n, const DriveRun& drive,
                                      bool symmetric) noexcept
{
    const auto softCurve = symmetric ? dsp::SoftCurve::symmetric : dsp::SoftCurve::asymmetric;
    if (drive.glides)
        quotientsAtGlidingDrive (samples, quotients, n, drive.gains, softCurve);
    else
        quotientsAtOneDrive (samples, quotients, n, drive.gains[0], softCurve);
    prevInput = (double) samples[n - 1];
}

template <size_t NumChannels>
void SaturationStage::blockDcAndMix (float* const* samples, const double (*quotients)[kChunk], const float* mix,
                                     int n, const DriveRun& driveRun) noexcept
{
    std::array<float, NumChannels> x1, y1;
    for (size_t c = 0; c < NumChannels; ++c)
    {
        x1[c] = channels[c].dcX1;
        y1[c] = channels[c].dcY1;
    }
    for (int i = 0; i < n; ++i)
    {
        const float comp = driveRun.compensations[driveRun.glides ? i : 0];
        const float m = mix[i];
        for (size_t c = 0; c < NumChannels; ++c)
        {
            const float s = (float) quotients[c][i] * comp;
            const float y = dcCoeff * y1[c] + (s - x1[c]);
            x1[c] = s;
            y1[c] = y;
            samples[c][i] = samples[c][i] * (1.0f - m) + y * m;
        }
    }
    for (size_t c = 0; c < NumChannels; ++c)
    {
        channels[c].dcX1 = x1[c];
        channels[c].dcY1 = y1[c];
    }
}

void SaturationStage::process (juce::AudioBuffer<float>& buffer, dsp::StageFrame& frame, const Call& call,
                               dsp::ScopeRing<1>& scope) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    auto* const* data = buffer.getArrayOfWritePointers();
    dsp::ScopeRing<1>::Writer rings (scope);

    drive.setTarget (call.drive);
    if (frame.enter (call.bypassed, false, numSamples) != dsp::StageFrame::Entry::process)
    {
        drive.skip (numSamples);
        // Left alone, the scope shows what passes through.
        if (numChannels > 0)
            rings.pushAll (data[0], numSamples);
        rings.publish();
        return;
    }

    float gains[kChunk], compensations[kChunk], mix[kChunk];
    const DriveRun driveRun { gains, compensations, drive.isGliding() };
    if (! driveRun.glides)
    {
        gains[0] = dsp::saturationDriveGain (drive.getTarget());
        compensations[0] = dsp::saturationCompensation (gains[0]);
    }
    const int smoothChannels = std::min (numChannels, kAntiAliasedChannels);

    // Settled in, the frame's weight is exactly 1 at every sample: no fades to step.
    const bool settledIn = frame.isSettledIn();
    if (settledIn)
        std::fill (mix, mix + kChunk, 1.0f);

    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int n = std::min (kChunk, numSamples - start);
        if (! settledIn)
            for (int i = 0; i < n; ++i)
                mix[i] = frame.nextMix();
        if (driveRun.glides)
            for (int i = 0; i < n; ++i)
            {
                gains[i] = dsp::saturationDriveGain (drive.next());
                compensations[i] = dsp::saturationCompensation (gains[i]);
            }

        double quotients[kAntiAliasedChannels][kChunk];
        float* at[kAntiAliasedChannels] {};
        for (int ch = 0; ch < smoothChannels; ++ch)
        {
            at[ch] = data[ch] + start;
            channels[(size_t) ch].curve (at[ch], quotients[ch], n, driveRun, call.symmetric);
        }
        if (smoothChannels == 2)
            blockDcAndMix<2> (at, quotients, mix, n, driveRun);
        else if (smoothChannels == 1)
            blockDcAndMix<1> (at, quotients, mix, n, driveRun);

        // Any further channels get the plain curve: no history to keep for them.
        for (int ch = smoothChannels; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const int g = driveRun.glides ? i : 0;
                const float x = data[ch][start + i];
                const float w = dsp::saturationCurve (gains[g] * x, call.symmetric) * compensations[g];
                data[ch][start + i] = x * (1.0f - mix[i]) + w * mix[i];
            }
    }

    // The scope sees what leaves the stage.
    if (numChannels > 0)
        rings.pushAll (data[0], numSamples);
    rings.publish();
}
