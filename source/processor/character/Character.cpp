#include "processor/PluginProcessor.h"

#include "dsp/Decibels.h"

#include <algorithm>
#include <cmath>

namespace
{
// Block constants of one character: its amount (also its wet share) and where its
// drive and make-up start and end across the block.
struct CharacterRamp
{
    bool active = false;
    float amount = 0.0f;
    float driveStart = 1.0f, driveDelta = 0.0f;
    float makeupStart = 1.0f, makeupDelta = 0.0f;

    // Blends the character's output y into x at blend b, ramp position t.
    float mix (float x, float y, float t, float b) const noexcept
    {
        const float makeup = makeupStart + t * makeupDelta;
        return ((makeup - 1.0f) * b + 1.0f) * (x + amount * b * (y - x));
    }

    float drive (float t) const noexcept { return driveStart + t * driveDelta; }
};

float stepTowards (float value, float target, float step) noexcept
{
    return target > value ? std::min (value + step, target) : std::max (value - step, target);
}
} // namespace

// ZAP!: Glue, Smear and Push in series on the oversampled working buffer, faded in and
// out as a whole, followed by a 5 Hz DC blocker. Off, or with every amount at rest,
// the stage leaves the audio and all its memories untouched.
void DualCompProcessor::processCharacter (juce::AudioBuffer<float>& working)
{
    auto& s = character;
    const float target = isOn (raw.zapOn) ? 1.0f : 0.0f;
    if (s.zapBlend == 0.0f && target == 0.0f)
        return;

    const std::array<float, zap::kNumCharacters> amounts { valueOf (raw.zapGlue) / 100.0f,
                                                           valueOf (raw.zapSmear) / 100.0f,
                                                           valueOf (raw.zapPush) / 100.0f };
    if (std::all_of (amounts.begin(), amounts.end(), [] (float a) { return a < zap::kSilentAmount; }))
    {
        s.zapBlend = target;
        return;
    }

    const int numChannels = std::min (working.getNumChannels(), CharacterState::kMaxChannels);
    const int numSamples = working.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return;

    const float amountSum = amounts[0] + amounts[1] + amounts[2];
    std::array<CharacterRamp, zap::kNumCharacters> ramps;
    std::array<float, zap::kNumCharacters> drives {}, makeups {};
    for (int k = 0; k < zap::kNumCharacters; ++k)
    {
        const auto i = (size_t) k;
        drives[i] = zap::driveFor (amounts[i]);
        makeups[i] = dsp::dbToGain (zap::makeupDb (k, amounts[i], amountSum - amounts[i]));

        auto& r = ramps[i];
        r.active = amounts[i] > zap::kSilentAmount;
        r.amount = amounts[i];
        r.driveStart = s.previousDrive[i];
        r.driveDelta = drives[i] - s.previousDrive[i];
        r.makeupStart = s.previousMakeup[i];
        r.makeupDelta = makeups[i] - s.previousMakeup[i];
    }
    const auto& glueRamp = ramps[zap::kGlue];
    const auto& smearRamp = ramps[zap::kSmear];
    const auto& pushRamp = ramps[zap::kPush];

    const float invLength = 1.0f / (float) numSamples;
    const float blendStep = s.blendStep;
    const float smearCoeff = s.smearLowpassCoeff;
    const float attack = s.pushAttackCoeff;
    const float release = s.pushReleaseCoeff;
    const float dcCoeff = s.dcCoeff;

    float blendReached = s.zapBlend;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto c = (size_t) ch;
        auto& glue = s.glue[c];
        auto& smear = s.smear[c];
        auto& push = s.push[c];
        float dcIn = s.dcX1[c];
        float dcOut = s.dcY1[c];
        float b = s.zapBlend;
        float* data = working.getWritePointer (ch);

        for (int n = 0; n < numSamples; ++n)
        {
            b = stepTowards (b, target, blendStep);
            const float t = (float) (n + 1) * invLength;
            float x = data[n];

            if (glueRamp.active)
                x = glueRamp.mix (x, glue.process (x, glueRamp.drive (t)), t, b);
            if (smearRamp.active)
                x = smearRamp.mix (x, smear.process (x, smearRamp.drive (t), smearCoeff), t, b);
            if (pushRamp.active)
                x = pushRamp.mix (x, push.process (x, pushRamp.drive (t), attack, release), t, b);

            dcOut = dcCoeff * dcOut + (x - dcIn);
            dcIn = x;
            data[n] = dcOut;
        }

        // Whatever blew up is forgotten: silence for the bad samples, rest for the memories.
        if (! std::isfinite (dcOut))
        {
            for (int n = 0; n < numSamples; ++n)
                if (! std::isfinite (data[n]))
                    data[n] = 0.0f;
            glue.clearMemories();
            smear.clearMemories();
            push.clearMemories();
            dcIn = dcOut = 0.0f;
        }

        s.dcX1[c] = dcIn;
        s.dcY1[c] = dcOut;
        blendReached = b;
    }

    s.zapBlend = blendReached;
    s.previousDrive = drives;
    s.previousMakeup = makeups;
}
