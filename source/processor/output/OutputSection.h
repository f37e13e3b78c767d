#pragma once

#include <atomic>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/ParameterRamp.h"

// Dry/wet mix, volume match and output gain on the working buffer: the dry copy taken
// before the chain, the make-up gain learnt for a few seconds after every change of
// sound, its on/off blend, and the gliding mix and output controls.
struct OutputSection
{
    // Below about -70.5 dB the match learns nothing.
    static constexpr float kSilencePower = 9.000001e-08f;
    static constexpr float kLearnSeconds = 3.0f;
    static constexpr float kMinMatchGain = 0.25f;
    static constexpr float kMaxMatchGain = 4.0f;

    float matchGain = 1.0f;
    float matchInPower = 0.0f;
    float matchOutPower = 0.0f;
    float matchLearnLeft = 0.0f;
    float matchBlend = 0.0f;
    float matchRate = 88200.0f;
    double soundFingerprint = 0.0;
    bool volumeMatchWasOn = false;

    dsp::ParameterRamp mix;          // MIX, 0 … 100 %
    dsp::ParameterRamp outputGainDb; // OUTPUT
    // The volume match's share of the output gain reached at the last block's end; it
    // learns a block at a time and glides across each block.
    float matchFactorApplied = 1.0f;

    // What the block read before the chain, for the step after it.
    bool blockNeedsDry = false;
    bool blockVolumeMatch = false;
    bool blockMeasured = false;
    double blockInputPower = 0.0;

    // Raw values of every parameter that shapes the sound, in parameter order.
    std::vector<const std::atomic<float>*> fingerprintSources;

    // The working buffer before the chain, for the mix (two channels at the processing rate).
    juce::AudioBuffer<float> drySignal;

    // Allocates: construction only.
    void collectFingerprintSources (juce::AudioProcessorValueTreeState& tree);

    // Learning starts over from unity.
    void resetMatch() noexcept
    {
        matchGain = 1.0f;
        matchInPower = matchOutPower = 0.0f;
        restartLearning();
    }

    void restartLearning() noexcept { matchLearnLeft = kLearnSeconds * matchRate; }

    // Allocates: preparation, or a host block larger than announced (contents kept).
    void reserve (int maxWorkingSamples, bool keepContents)
    {
        drySignal.setSize (2, maxWorkingSamples, keepContents, true, keepContents);
        if (! keepContents)
            drySignal.clear();
    }

    // Playback starts with the match learning from unity and the controls where they are.
    void startPlayback (bool volumeMatchOn, float mixPercent, float outputDb) noexcept;

    // Before the chain: the input's power for the match and the dry copy for the mix.
    void beforeChain (const juce::AudioBuffer<float>& working, float mixPercent, bool volumeMatchOn) noexcept;

    // After the chain: the mix, the match learning a block at a time, and the output gain.
    void afterChain (juce::AudioBuffer<float>& working, float outputDb, bool blockHadRoutingDip) noexcept;

    // A new processing rate invalidates what was learnt.
    void prepare (double processingRate) noexcept
    {
        matchRate = (float) processingRate;
        resetMatch();
        mix.setRate (processingRate);
        outputGainDb.setRate (processingRate);
    }
};

// Weighted sum of the sound-shaping parameter values: the golden-ratio weights make a
// change of any one of them move the sum. Weights that would grow past a million are
// folded back down to just above one.
double soundFingerprintOf (const std::vector<const std::atomic<float>*>& sources) noexcept;
