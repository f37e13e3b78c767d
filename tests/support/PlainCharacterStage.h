/*
 * Runs each sample through Glue, Smear and Push in series, then crossfades towards a DC-blocked
 * copy by the zap blend. The prepare call has to come first: it designs the filters in the held
 * settings stage and copies them into both channels here. From then on process steps the glides
 * and the blend inside that stage, while a Point built once per sample hands the same drives and
 * make-ups to both channels.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/Decibels.h"
#include "processor/character/CharacterStage.h"
#include "support/PlainSoftCurves.h"

namespace test
{
// The ZAP! character stage one sample at a time, each character in turn, with the C
// library's functions: the reference its block passes must follow. The coefficients, the
// amounts' glides, the blend and the DC blocker's memories are those of a CharacterStage it
// holds; the characters' own memories are its own.
struct PlainCharacterStage
{
    struct Glue
    {
        dsp::DoubleBiquad preEmphasis, deEmphasis, headBump;
        PlainAntiAliasedCurve saturator { dsp::SoftCurve::character };

        // The character curve has slope 1 at zero, so dividing by the drive after it cancels the
        // gain for quiet input. Louder input bends, and more so as the drive rises.
        float process (float x, float drive)
        {
            const double d = (double) drive;
            const double v = saturator.process (preEmphasis.process ((double) x) * d);
            return (float) headBump.process (deEmphasis.process (v / d));
        }
    };

    struct Push
    {
        float envelope = 0.0f;
        dsp::DoubleBiquad highPass;
        PlainAntiAliasedCurve saturator { dsp::SoftCurve::character };

        float process (float x, float drive, float attackCoeff, float releaseCoeff)
        {
            const float level = std::abs (x);
            const float coeff = level > envelope ? attackCoeff : releaseCoeff;
            // The coefficient is the share of the old distance that stays: from envelope 0 with a
            // level of 1 and a coefficient of 0.9, the envelope moves to 0.1.
            envelope = (envelope - level) * coeff + level;

            const double bias = 0.5 * (double) envelope;
            const double d = (double) drive;
            const double v = saturator.process (((double) x + bias) * d);
            // The bias moves the curve's working point with the envelope, which makes the two
            // half-waves bend differently. Subtracting the curve at the bias alone removes the
            // offset this adds, and subtracting x leaves just the distortion, so the high-pass
            // never touches the direct signal.
            const double distortion = (v - plainCurve (dsp::SoftCurve::character, bias * d)) / d - (double) x;
            return x + (float) highPass.process (distortion);
        }
    };

    // One sample's amounts, drives and make-ups.
    struct Point
    {
        std::array<float, zap::kNumCharacters> amount {}, drive {}, makeup {};

        // Each make-up depends on the character's own amount and on the sum of the other two. For
        // amounts 0.5, 0.3 and 0.2, the first gets 0.5 and 0.5, the second 0.3 and 0.7.
        explicit Point (const std::array<float, zap::kNumCharacters>& amounts)
        {
            const float sum = amounts[0] + amounts[1] + amounts[2];
            for (size_t k = 0; k < amounts.size(); ++k)
            {
                amount[k] = amounts[k];
                drive[k] = zap::driveFor (amounts[k]);
                makeup[k] = dsp::dbToGain (zap::makeupDb ((int) k, amounts[k], sum - amounts[k]));
            }
        }

        bool active (size_t k) const { return amount[k] > zap::kSilentAmount; }

        // The blend scales both the wet share and the make-up, so b = 0 returns x unchanged. With
        // amount 0.5, make-up 2, b 0.5, x 1 and y 0.6 the result is 1.5 * (1 - 0.25 * 0.4) = 1.35.
        float mix (size_t k, float x, float y, float b) const
        {
            return ((makeup[k] - 1.0f) * b + 1.0f) * (x + amount[k] * b * (y - x));
        }
    };

    CharacterStage settings;
    std::array<Glue, 2> glue;
    std::array<PlainSmear, 2> smear;
    std::array<Push, 2> push;

    void prepare (double processingRate)
    {
        settings.prepare (processingRate);
        auto copy = [] (const dsp::StereoBiquad& designed) {
            dsp::DoubleBiquad plain;
            plain.setCoefficients (designed.design);
            return plain;
        };
        for (size_t c = 0; c < 2; ++c)
        {
            // The saturator is not listed, so it takes its default initialiser and its history
            // restarts at zero.
            glue[c] = { copy (settings.glue.preEmphasis), copy (settings.glue.deEmphasis),
                        copy (settings.glue.headBump) };
            smear[c] = {};
            push[c] = {};
            // Has to follow the reset above, which would otherwise wipe the coefficients.
            push[c].highPass = copy (settings.push.highPass);
        }
    }

    void startPlayback (bool zapOn, const std::array<float, zap::kNumCharacters>& amounts)
    {
        settings.startPlayback (zapOn, amounts);
    }

    void process (juce::AudioBuffer<float>& working, const CharacterStage::Call& call)
    {
        auto& s = settings;
        const int numSamples = working.getNumSamples();
        const float target = call.zapOn ? 1.0f : 0.0f;
        for (size_t k = 0; k < s.amounts.size(); ++k)
            s.amounts[k].setTarget (call.amounts[k]);
        const bool glide = std::any_of (s.amounts.begin(), s.amounts.end(), [] (auto& a) { return a.isGliding(); });
        const auto numChannels = (size_t) std::min (working.getNumChannels(), 2);

        if (s.zapBlend == 0.0f && target == 0.0f)
        {
            // The audio stays as it is, but the glides still move by a whole block so they keep
            // time while the stage is off.
            for (auto& a : s.amounts)
                a.skip (numSamples);
            return;
        }
        if (! glide && std::all_of (call.amounts.begin(), call.amounts.end(),
                                    [] (float a) { return a < zap::kSilentAmount; }))
        {
            // With no amount to hear, the blend can jump to its target without a click, and a
            // later block starts from there.
            s.zapBlend = target;
            return;
        }

        for (int n = 0; n < numSamples; ++n)
        {
            // Clamping to the target makes the blend land on exactly 0 or 1, which the equality
            // test for the early return relies on.
            const float b = s.zapBlend = target > s.zapBlend ? std::min (s.zapBlend + s.blendStep, target)
                                                             : std::max (s.zapBlend - s.blendStep, target);
            // A braced list is evaluated left to right, and each glide steps once per sample,
            // outside the channel loop.
            const Point point ({ s.amounts[0].next(), s.amounts[1].next(), s.amounts[2].next() });
            for (size_t c = 0; c < numChannels; ++c)
            {
                float x = working.getSample ((int) c, n);
                // A character that is not active is passed over entirely, so its memories stand
                // still until its amount rises again.
                if (point.active (zap::kGlue))
                    x = point.mix (zap::kGlue, x, glue[c].process (x, point.drive[zap::kGlue]), b);
                if (point.active (zap::kSmear))
                    x = point.mix (zap::kSmear, x, smear[c].process (x, point.drive[zap::kSmear], s.smearLowpassCoeff), b);
                if (point.active (zap::kPush))
                    x = point.mix (zap::kPush, x,
                                   push[c].process (x, point.drive[zap::kPush], s.pushAttackCoeff, s.pushReleaseCoeff), b);

                // A constant input adds no difference, so only the decaying last output remains of
                // it.
                s.dcY1[c] = s.dcCoeff * s.dcY1[c] + ((double) x - s.dcX1[c]);
                s.dcX1[c] = (double) x;
                working.setSample ((int) c, n, b * (float) s.dcY1[c] + (1.0f - b) * x);
            }
        }
    }
};
} // namespace test
