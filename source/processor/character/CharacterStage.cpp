#include "processor/character/CharacterStage.h"

#include "dsp/CharacterBlocks.h"
#include "dsp/Decibels.h"
#include "dsp/StereoBiquad.h"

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
};

float stepTowards (float value, float target, float step) noexcept
{
    return target > value ? std::min (value + step, target) : std::max (value - step, target);
}

// The DC blocker's recursion for the first NumChannels channels, its memories held in
// registers over a stretch: both channels side by side in one vector, the same operations
// per channel.
template <size_t NumChannels>
struct DcSteps
{
    using Pair = dsp::StereoBiquad::Pair;

    Pair coeff, in, out;

    DcSteps (double c, const std::array<double, 2>& x1, const std::array<double, 2>& y1) noexcept
        : coeff { c, c },
          in { x1[0], x1[1] },
          out { y1[0], y1[1] }
    {
    }

    void step (const float* const* samples, float (*blocked)[CharacterRun::kMaxLength], int i) noexcept
    {
        if constexpr (NumChannels == 2)
        {
            const Pair x { (double) samples[0][i], (double) samples[1][i] };
            out = coeff * out + (x - in);
            in = x;
            blocked[0][i] = (float) out[0];
            blocked[1][i] = (float) out[1];
        }
        else
        {
            const double x = (double) samples[0][i];
            out[0] = coeff[0] * out[0] + (x - in[0]);
            in[0] = x;
            blocked[0][i] = (float) out[0];
        }
    }

    void save (std::array<double, 2>& x1, std::array<double, 2>& y1) const noexcept
    {
        for (size_t c = 0; c < NumChannels; ++c)
        {
            x1[c] = in[c];
            y1[c] = out[c];
        }
    }
};

std::array<float, zap::kNumCharacters> targetsOf (const std::array<dsp::ParameterRamp, zap::kNumCharacters>& ramps)
{
    return { ramps[0].getTarget(), ramps[1].getTarget(), ramps[2].getTarget() };
}
} // namespace

// Glue, Smear and Push in turn over one stretch, then the DC blocker, which fades with the
// blend, so leaving or entering the stage never steps by the offset or low end it was
// holding back. With Smear in, Glue's end and Push's envelope run inside Smear's loop; with
// Push in, the blocker inside its high-pass's, and the next chunk's pre-emphasis inside
// the blocker's: each loop waits on every sample anyway.
template <size_t NumChannels>
void CharacterStage::runCharacters (float* const* samples, const Stretch& s) noexcept
{
    const bool glueOn = s.active[zap::kGlue], smearOn = s.active[zap::kSmear], pushOn = s.active[zap::kPush];
    const int n = s.glue.length;

    Glue::Curved curved[NumChannels];
    if (glueOn)
        glue.shape<NumChannels> (samples, s.glue, curved, s.preEmphasisAhead ? s.preEmphasized : nullptr);

    float blocked[NumChannels][CharacterRun::kMaxLength];
    DcSteps<NumChannels> dc (dcCoeff, dcX1, dcY1);
    auto preEmphasis = glue.preEmphasis; // in registers: the loop stores to the samples
    auto blockDc = [&] (int i) noexcept {
        dc.step (samples, blocked, i);
        if (i < s.nextLength)
            Glue::preEmphasize<NumChannels> (preEmphasis, s.next.data(), i, s.preEmphasized);
    };

    Push::Levels levels[NumChannels];
    if (smearOn && (glueOn || pushOn))
    {
        const double* curvedRows[kMaxChannels] { curved[0], curved[NumChannels - 1] };
        float* levelRows[kMaxChannels] { levels[0], levels[NumChannels - 1] };
        const auto glueTail = glue.tailOf (curvedRows, s.glue);
        const auto envelope = push.envelopeInto (levelRows, pushAttackCoeff, pushReleaseCoeff);
        dsp::smearWithNeighboursBlock (samples, (int) NumChannels, (size_t) n, glueOn ? &glueTail : nullptr,
                                       s.smear.drive, smearLowpassCoeff, smear.data(), { s.smear.wet, s.smear.gain },
                                       pushOn ? &envelope : nullptr);
    }
    else if (glueOn)
        glue.finish<NumChannels> (samples, s.glue, curved);
    else if (smearOn)
        smearChannels (samples, (int) NumChannels, s.smear, smearLowpassCoeff, smear.data());

    if (! pushOn)
        for (int i = 0; i < n; ++i)
            blockDc (i);
    else if (smearOn)
        push.distort<NumChannels> (samples, s.push, levels, blockDc);
    else
        push.process<NumChannels> (samples, s.push, pushAttackCoeff, pushReleaseCoeff, blockDc);
    dc.save (dcX1, dcY1);
    if (s.nextLength > 0)
        glue.preEmphasis = preEmphasis;
    for (size_t c = 0; c < NumChannels; ++c)
        dsp::blendMix (samples[c], blocked[c], s.blend, (size_t) n);
}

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

    std::array<float*, kMaxChannels> data { working.getWritePointer (0),
                                            numChannels > 1 ? working.getWritePointer (1) : nullptr };

    // Per sample of a chunk: the blend, and each character's activity, drive and mix weights.
    constexpr int kChunk = CharacterRun::kMaxLength;
    float blend[kChunk];
    std::array<std::array<bool, kChunk>, zap::kNumCharacters> active;
    std::array<std::array<float, kChunk>, zap::kNumCharacters> drive, wet, gain;
    auto standAt = [&] (int i, const CharacterPoint& point) noexcept {
        const float b = blend[i];
        for (size_t k = 0; k < (size_t) zap::kNumCharacters; ++k)
        {
            active[k][(size_t) i] = point.active[k];
            drive[k][(size_t) i] = point.drive[k];
            wet[k][(size_t) i] = point.amount[k] * b;
            gain[k][(size_t) i] = (point.makeup[k] - 1.0f) * b + 1.0f;
        }
    };
    auto sameActivity = [&active] (int i, int j) noexcept {
        return active[0][(size_t) i] == active[0][(size_t) j] && active[1][(size_t) i] == active[1][(size_t) j]
               && active[2][(size_t) i] == active[2][(size_t) j];
    };

    // Each character runs over a stretch of the chunk before the next one takes it, which
    // is the per-sample chain reordered: every character only waits on its own past. The
    // two channels are independent; the blend and the amounts move the same way for both.
    float b = zapBlend;
    const CharacterPoint steady (settled);

    // Fully on or off with the amounts still, every sample stands at the same point: the
    // weights are set once for the whole call.
    const bool stillThroughout = ! amountsGlide && b == target;
    if (stillThroughout)
        for (int i = 0; i < std::min (kChunk, numSamples); ++i)
        {
            blend[i] = b;
            standAt (i, steady);
        }

    // With the amounts still, each chunk is one stretch and Glue runs throughout or not at
    // all: its pre-emphasis, which only reads the input, goes a chunk ahead.
    const bool glueAhead = ! amountsGlide && steady.active[zap::kGlue];
    Glue::Curved preEmphasized[kMaxChannels];
    bool preEmphasisAhead = false;

    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int n = std::min (kChunk, numSamples - start);
        if (! stillThroughout)
            for (int i = 0; i < n; ++i)
            {
                b = stepTowards (b, target, blendStep);
                blend[i] = b;
                if (amountsGlide)
                    standAt (i, CharacterPoint ({ amounts[0].next(), amounts[1].next(), amounts[2].next() }));
                else
                    standAt (i, steady);
            }

        // A character crosses in or out only while its amount glides: stretches of one
        // activity each.
        const bool stereo = numChannels > 1;
        std::array<float*, kMaxChannels> at { data[0] + start, numChannels > 1 ? data[1] + start : nullptr };
        for (int from = 0, to = 0; from < n; from = to)
        {
            if (amountsGlide)
                while (to < n && sameActivity (from, to))
                    ++to;
            else
                to = n;
            auto runOf = [&] (size_t k) noexcept {
                return CharacterRun { drive[k].data() + from, wet[k].data() + from, gain[k].data() + from, to - from };
            };
            std::array<float*, kMaxChannels> stretch { at[0] + from, numChannels > 1 ? at[1] + from : nullptr };
            const Stretch characters { runOf (zap::kGlue),
                                       runOf (zap::kSmear),
                                       runOf (zap::kPush),
                                       { active[zap::kGlue][(size_t) from], active[zap::kSmear][(size_t) from],
                                         active[zap::kPush][(size_t) from] },
                                       blend + from,
                                       preEmphasized,
                                       preEmphasisAhead,
                                       { data[0] + start + n, numChannels > 1 ? data[1] + start + n : nullptr },
                                       glueAhead ? std::min (kChunk, numSamples - start - n) : 0 };
            if (stereo)
                runCharacters<2> (stretch.data(), characters);
            else
                runCharacters<1> (stretch.data(), characters);
        }
        preEmphasisAhead = glueAhead;
    }

    // Whatever blew up is forgotten: silence for the bad samples, rest for the memories.
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        if (! std::isfinite (dcY1[c]))
        {
            std::replace_if (data[c], data[c] + numSamples, [] (float v) { return ! std::isfinite (v); }, 0.0f);
            glue.clearMemories (c);
            smear[c] = {};
            push.clearMemories (c);
            dcX1[c] = dcY1[c] = 0.0;
        }
    }

    zapBlend = b;
}
