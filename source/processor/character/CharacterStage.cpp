#include "processor/character/CharacterStage.h"

#include "dsp/Decibels.h"

#include <algorithm>
#include <cmath>

namespace
{
// Where the three characters stand for one sample: each one's amount (also its wet
// share), drive and make-up, and whether it runs at all.
struct CharacterPoint
{
    std::array<bool, zap::kNumCharacters> active {};
    std::array<float, zap::kNumCharacters> amount {};
    std::array<float, zap::kNumCharacters> drive {};
    std::array<float, zap::kNumCharacters> makeup {};

    explicit CharacterPoint (const std::array<float, zap::kNumCharacters>& amounts) noexcept
    {
        const float amountSum = amounts[0] + amounts[1] + amounts[2];
        for (size_t k = 0; k < amounts.size(); ++k)
        {
            active[k] = amounts[k] > zap::kSilentAmount;
            amount[k] = amounts[k];
            drive[k] = zap::driveFor (amounts[k]);
            makeup[k] = dsp::dbToGain (zap::makeupDb ((int) k, amounts[k], amountSum - amounts[k]));
        }
    }

    // Blends character k's output y into x at blend b.
    float mix (size_t k, float x, float y, float b) const noexcept
    {
        return ((makeup[k] - 1.0f) * b + 1.0f) * (x + amount[k] * b * (y - x));
    }
};

float stepTowards (float value, float target, float step) noexcept
{
    return target > value ? std::min (value + step, target) : std::max (value - step, target);
}

std::array<float, zap::kNumCharacters> targetsOf (const std::array<dsp::ParameterRamp, zap::kNumCharacters>& ramps)
{
    return { ramps[0].getTarget(), ramps[1].getTarget(), ramps[2].getTarget() };
}
} // namespace

void CharacterStage::process (juce::AudioBuffer<float>& working, const Call& call) noexcept
{
    const int numSamples = working.getNumSamples();
    const float target = call.zapOn ? 1.0f : 0.0f;

    for (size_t k = 0; k < amounts.size(); ++k)
        amounts[k].setTarget (call.amounts[k]);
    const bool amountsGlide = std::any_of (amounts.begin(), amounts.end(),
                                           [] (const dsp::ParameterRamp& a) { return a.isGliding(); });
    auto skipAmounts = [this, numSamples] {
        for (auto& a : amounts)
            a.skip (numSamples);
    };

    if (zapBlend == 0.0f && target == 0.0f)
    {
        skipAmounts();
        return;
    }

    const auto settled = targetsOf (amounts);
    if (! amountsGlide
        && std::all_of (settled.begin(), settled.end(), [] (float a) { return a < zap::kSilentAmount; }))
    {
        zapBlend = target;
        return;
    }

    const int numChannels = std::min (working.getNumChannels(), kMaxChannels);
    if (numChannels <= 0 || numSamples <= 0)
    {
        skipAmounts();
        return;
    }

    const float smearCoeff = smearLowpassCoeff;
    const float attack = pushAttackCoeff;
    const float release = pushReleaseCoeff;

    std::array<float*, kMaxChannels> data { working.getWritePointer (0),
                                            numChannels > 1 ? working.getWritePointer (1) : nullptr };
    auto dcIn = dcX1;
    auto dcOut = dcY1;

    // One channel's sample at the characters' point and blend b.
    auto colour = [&] (size_t c, float x, const CharacterPoint& point, float b) noexcept {
        if (point.active[zap::kGlue])
            x = point.mix (zap::kGlue, x, glue[c].process (x, point.drive[zap::kGlue]), b);
        if (point.active[zap::kSmear])
            x = point.mix (zap::kSmear, x, smear[c].process (x, point.drive[zap::kSmear], smearCoeff), b);
        if (point.active[zap::kPush])
            x = point.mix (zap::kPush, x, push[c].process (x, point.drive[zap::kPush], attack, release), b);

        // The blocker fades with the blend, so leaving or entering the stage never
        // steps by the offset or low end it was holding back.
        dcOut[c] = dcCoeff * dcOut[c] + ((double) x - dcIn[c]);
        dcIn[c] = (double) x;
        return b * (float) dcOut[c] + (1.0f - b) * x;
    };

    // Both channels in one pass: their chains are independent, so the processor can
    // overlap them. The blend and the amounts move the same way for both.
    float b = zapBlend;
    const CharacterPoint steady (settled);
    for (int n = 0; n < numSamples; ++n)
    {
        b = stepTowards (b, target, blendStep);
        if (amountsGlide)
        {
            const CharacterPoint point ({ amounts[0].next(), amounts[1].next(), amounts[2].next() });
            for (size_t c = 0; c < (size_t) numChannels; ++c)
                data[c][n] = colour (c, data[c][n], point, b);
        }
        else
        {
            for (size_t c = 0; c < (size_t) numChannels; ++c)
                data[c][n] = colour (c, data[c][n], steady, b);
        }
    }

    // Whatever blew up is forgotten: silence for the bad samples, rest for the memories.
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        if (! std::isfinite (dcOut[c]))
        {
            std::replace_if (data[c], data[c] + numSamples, [] (float v) { return ! std::isfinite (v); }, 0.0f);
            glue[c].clearMemories();
            smear[c].clearMemories();
            push[c].clearMemories();
            dcIn[c] = dcOut[c] = 0.0;
        }
    }

    dcX1 = dcIn;
    dcY1 = dcOut;
    zapBlend = b;
}
