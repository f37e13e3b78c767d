#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "assets/EmbeddedAssetStore.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/IntegerDelay.h"
#include "dsp/OversamplingHandover.h"
#include "dsp/ParameterRamp.h"
#include "dsp/RoutingDip.h"
#include "dsp/RoutingOrder.h"
#include "dsp/ScopeRing.h"
#include "dsp/StageFrame.h"
#include "dsp/TruePeakLimiter.h"
#include "dsp/WidthStage.h"
#include "processor/ParameterIds.h"
#include "processor/RawParameters.h"
#include "processor/character/CharacterStage.h"
#include "processor/output/OutputSection.h"
#include "processor/stages/FetStage.h"
#include "processor/stages/OptoStage.h"
#include "processor/stages/SaturationStage.h"

// The audio half of Halcyra: five reorderable stages, the ZAP! character stage and the
// output section, all oversampled 2x or 4x, followed by a true-peak limiter at the host rate.
class DualCompProcessor : public juce::AudioProcessor
{
public:
    DualCompProcessor();
    ~DualCompProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    const juce::String getName() const override { return "Halcyra"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Factory presets (message thread).
    void loadFactoryPreset (int index);
    bool isFactoryPresetModified() const;
    int getCurrentPresetIndex() const noexcept { return currentPresetIndex.load(); }

    double getProcessingRate() const noexcept { return processingRate; }
    int getOversamplingLatency() const noexcept { return osLatency; }

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

    // Published for the editor; nothing else crosses back from the audio thread.
    std::atomic<float> fetGrMeter { 0.0f };
    std::atomic<float> optoGrMeter { 0.0f };
    std::atomic<float> limiterGrMeter { 0.0f };
    std::atomic<bool> sidechainConnected { false };
    dsp::ScopeRing<1> satScope;
    dsp::ScopeRing<2> preWidthScope;
    dsp::ScopeRing<2> postWidthScope;

    // Written by the editor's rack: the stage whose module is held by a drag, −1 for none.
    std::atomic<int> liftedStage { -1 };

    // Set by a state restore: the next block adopts the restored order without a dip.
    std::atomic<bool> routingSnapRequested { false };

private:
    friend struct EngineProbe; // white-box access for the test suite

    static BusesProperties createBuses();

    void recomputeSampleRateCoeffs();
    void resetLiftState() noexcept;
    void switchOversampling (bool use4x);
    void keepAlignedDry (const juce::AudioBuffer<float>& buffer, int numChannels);
    void crossToAlignedDry (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void growBuffers (int numSamples);

    // The five stages, called by the routing step in the order ROUTING_STATE encodes.
    void processSaturation (juce::AudioBuffer<float>& buffer);
    void processFETCompressor (juce::AudioBuffer<float>& buffer);
    void processOptoCompressor (juce::AudioBuffer<float>& buffer);
    void processPreWidth (juce::AudioBuffer<float>& buffer);
    void processPostWidth (juce::AudioBuffer<float>& buffer);

    // Routing step: lift flags, then the chain in order with the dip on order changes.
    void runRouting (juce::AudioBuffer<float>& working);
    void runChain (juce::AudioBuffer<float>& buffer, int routingIndex);

    // Character stage, on the oversampled working buffer.
    void processCharacter (juce::AudioBuffer<float>& working);

    using Oversampler = dsp::HalfBandOversampler;

    RawParameters raw;
    std::atomic<int> currentPresetIndex { 0 };

    // Pipeline
    std::array<std::unique_ptr<Oversampler>, 2> upsamplerMain;
    std::array<std::unique_ptr<Oversampler>, 2> upsamplerKey;
    bool osMode4x = false;
    double baseRate = 44100.0;
    double processingRate = 88200.0;
    int preparedBlockSize = 0;
    int osLatency = 0;
    std::array<int, 2> osAlignDelay { 0, 0 };
    dsp::IntegerDelay alignmentDelay;
    dsp::ParameterRamp inputGainDb; // host rate

    // Oversampling changes: the input, delayed by osLatency at the host rate, stands in
    // for the processed signal while the factor changes.
    dsp::OversamplingHandover osHandover;
    dsp::IntegerDelay dryAlignment;
    juce::AudioBuffer<float> dryAligned;
    std::array<const float*, 2> keyChannels { nullptr, nullptr };
    int keyChannelCount = 0;
    int keyOffset = 0;
    stages::Key currentKey() const noexcept { return { keyChannels, keyChannelCount, keyOffset }; }
    int limiterChannels = 2;

    // Routing and the common stage frame
    dsp::RoutingDip routing;
    std::vector<float> routingGain;
    bool blockHadRoutingDip = false;
    std::array<dsp::StageFrame, kNumStages> stageFrames;

    // The stages
    SaturationStage saturation;
    FetStage fet;
    OptoStage opto;
    dsp::WidthStage preWidth;
    dsp::WidthStage postWidth;
    CharacterStage character;
    OutputSection outputSection;
    dsp::TruePeakLimiter limiter;

    // Held for the processor's whole life, so the artwork is parsed once per instance
    // and decoded images survive closing and reopening the editor.
    juce::SharedResourcePointer<ui::EmbeddedAssetStore> assetStore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualCompProcessor)
};
