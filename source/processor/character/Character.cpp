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

// ZAP!: Glue, Smear and Push in series on the oversampled working buffer, followed by
// a 5 Hz DC blocker, all faded in and out as a whole. Off, or with every amount at rest,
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

    std::array<float*, CharacterState::kMaxChannels> data { working.getWritePointer (0),
                                                             numChannels > 1 ? working.getWritePointer (1) : nullptr };
    auto dcIn = s.dcX1;
    auto dcOut = s.dcY1;

    // One channel's sample at ramp position t and blend b.
    auto colour = [&] (size_t c, float x, float t, float b) noexcept {
        if (glueRamp.active)
            x = glueRamp.mix (x, s.glue[c].process (x, glueRamp.drive (t)), t, b);
        if (smearRamp.active)
            x = smearRamp.mix (x, s.smear[c].process (x, smearRamp.drive (t), smearCoeff), t, b);
        if (pushRamp.active)
            x = pushRamp.mix (x, s.push[c].process (x, pushRamp.drive (t), attack, release), t, b);

        // The blocker fades with the blend, so leaving or entering the stage never
        // steps by the offset or low end it was holding back.
        dcOut[c] = dcCoeff * dcOut[c] + (x - dcIn[c]);
        dcIn[c] = x;
        return b * dcOut[c] + (1.0f - b) * x;
    };

    // Both channels in one pass: their chains are independent, so the processor can
    // overlap them. The blend moves the same way for both.
    float b = s.zapBlend;
    for (int n = 0; n < numSamples; ++n)
    {
        b = stepTowards (b, target, blendStep);
        const float t = (float) (n + 1) * invLength;
        for (size_t c = 0; c < (size_t) numChannels; ++c)
            data[c][n] = colour (c, data[c][n], t, b);
    }

    // Whatever blew up is forgotten: silence for the bad samples, rest for the memories.
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        if (! std::isfinite (dcOut[c]))
        {
            std::replace_if (data[c], data[c] + numSamples, [] (float v) { return ! std::isfinite (v); }, 0.0f);
            s.glue[c].clearMemories();
            s.smear[c].clearMemories();
            s.push[c].clearMemories();
            dcIn[c] = dcOut[c] = 0.0f;
        }
    }

    s.dcX1 = dcIn;
    s.dcY1 = dcOut;
    s.zapBlend = b;
    s.previousDrive = drives;
    s.previousMakeup = makeups;
}
