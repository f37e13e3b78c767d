#pragma once

#include <array>
#include <cmath>

#include "dsp/CookbookFilters.h"
#include "dsp/ParameterRamp.h"
#include "dsp/ZapTables.h"
#include "processor/character/Characters.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The ZAP! character stage: Glue, Smear and Push in series on the oversampled working
// buffer (two channels at most), then a 5 Hz DC blocker, all faded in and out as a whole.
// It owns the characters' memories, its coefficients for the processing rate, the three
// amounts' glides and the on/off blend.
struct CharacterStage
{
    static constexpr int kMaxChannels = 2;

    Glue glue;
    std::array<dsp::SmearMemory, kMaxChannels> smear;
    Push push;

    float smearLowpassCoeff = 0.0f;
    float pushAttackCoeff = 0.0f;
    float pushReleaseCoeff = 0.0f;

    // The three amounts, 0 … 1: each is at once the character's wet share, its drive and
    // its make-up coordinate, so all three glide together.
    std::array<dsp::ParameterRamp, zap::kNumCharacters> amounts;

    // 5 Hz DC blocker after the three characters, in double for the same reason as
    // Glue's filters: its pole sits within 1e-4 of 1 at the highest processing rates.
    std::array<double, kMaxChannels> dcX1 { 0.0, 0.0 };
    std::array<double, kMaxChannels> dcY1 { 0.0, 0.0 };
    double dcCoeff = 0.0;

    float zapBlend = 1.0f; // on/off blend, 0 … 1
    float blendStep = 1.0f;

    // New coefficients for a new processing rate; the characters start from rest.
    void prepare (double processingRate) noexcept
    {
        constexpr double twoPi = 2.0 * 3.14159265358979323846;
        const double fs = processingRate;

        const auto preEmphasis = dsp::highShelf (4000.0, fs, 2.0, 0.707);
        const auto deEmphasis = dsp::highShelf (4000.0, fs, 0.5, 0.707);
        const auto headBump = dsp::peaking (50.0, fs, 1.1885022, 0.5);

        glue.preEmphasis.setCoefficients (preEmphasis);
        glue.deEmphasis.setCoefficients (deEmphasis);
        glue.headBump.setCoefficients (headBump);
        push.highPass.setHighPass (25.0f, fs, 0.7071067811865476);
        for (size_t ch = 0; ch < (size_t) kMaxChannels; ++ch)
        {
            glue.clearMemories (ch);
            smear[ch] = {};
            push.clearMemories (ch);
        }

        smearLowpassCoeff = (float) std::exp (-twoPi * 200.0 / fs);
        pushAttackCoeff = (float) std::exp (-1.0 / (0.002 * fs));
        pushReleaseCoeff = (float) std::exp (-1.0 / (0.05 * fs));
        dcCoeff = std::exp (-twoPi * 5.0 / fs);
        blendStep = (float) (1.0 / (zap::kBlendSeconds * fs));
        for (auto& a : amounts)
            a.setRate (fs);
    }

    // A new playback: the amounts where their controls are, the DC blocker from rest,
    // and the blend at its target so playback does not begin with a fade.
    void startPlayback (bool zapOn, const std::array<float, zap::kNumCharacters>& amountValues) noexcept
    {
        for (size_t k = 0; k < amounts.size(); ++k)
            amounts[k].jumpTo (amountValues[k]);
        dcX1.fill (0.0);
        dcY1.fill (0.0);
        zapBlend = zapOn ? 1.0f : 0.0f;
    }

    // One call's controls.
    struct Call
    {
        bool zapOn = false;
        std::array<float, zap::kNumCharacters> amounts {}; // Glue, Smear, Push, 0 … 1
    };

    // Off, or with every amount at rest, the stage leaves the audio and all its memories
    // untouched.
    void process (juce::AudioBuffer<float>& working, const Call& call) noexcept;

private:
    // One stretch of samples over which each character stays in or out.
    struct Stretch
    {
        CharacterRun glue, smear, push;
        std::array<bool, zap::kNumCharacters> active;
        const float* blend; // the on/off blend per sample

        // Glue's pre-emphasis of this stretch, when the chunk before took it ahead, and
        // the next chunk's samples for this stretch to take it ahead in turn (a length of
        // 0 when it does not): both in `preEmphasized`.
        Glue::Curved* preEmphasized;
        bool preEmphasisAhead;
        std::array<const float*, kMaxChannels> next;
        int nextLength;
    };

    template <size_t NumChannels>
    void runCharacters (float* const* samples, const Stretch& stretch) noexcept;
};
