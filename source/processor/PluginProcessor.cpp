/*
 * Sets the processor up and manages what changes around the audio path: bus layouts, preparation,
 * oversampling switches and blocks larger than announced. prepareToPlay fixes one latency for both
 * oversampling factors and sizes the buffers for 4x, so a later switch only resets filters,
 * restarts the alignment delay and recomputes the rates. During such a switch the delayed dry
 * input stands in for the processed signal.
 */
#include "processor/PluginProcessor.h"

#include <cmath>

#include "editor/DualCompEditor.h"

namespace
{
// The exponent is a power of two: 1 gives 2x, 2 gives 4x. There are two channels even for mono.
std::unique_ptr<dsp::HalfBandOversampler> makeOversampler (int factorExponent)
{
    return std::make_unique<dsp::HalfBandOversampler> (2, (size_t) factorExponent);
}

bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

DualCompProcessor::DualCompProcessor()
    : juce::AudioProcessor (createBuses()),
      parameters (*this, nullptr, "Parameters", createParameterLayout())
{
    // Index 0 is the 2x oversampler and index 1 the 4x one, in both arrays; osAlignDelay follows
    // the same order.
    upsamplerMain[0] = makeOversampler (1);
    upsamplerMain[1] = makeOversampler (2);
    upsamplerKey[0] = makeOversampler (1);
    upsamplerKey[1] = makeOversampler (2);

    // Every later read through raw relies on this binding, so it belongs in the constructor, once
    // the parameters exist.
    raw.bind (parameters);
    outputSection.collectFingerprintSources (parameters);
}

DualCompProcessor::~DualCompProcessor() = default;

juce::AudioProcessor::BusesProperties DualCompProcessor::createBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);
}

// Accepts mono to mono or stereo to stereo on the main buses. The key may be absent, disabled,
// mono or stereo, independently of the main width.
bool DualCompProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& mainOut = layouts.getMainOutputChannelSet();
    if (! isMonoOrStereo (mainOut) || layouts.getMainInputChannelSet() != mainOut)
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto& key = layouts.inputBuses.getReference (1);
        if (! key.isDisabled() && ! isMonoOrStereo (key))
            return false;
    }
    return true;
}

void DualCompProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    baseRate = sampleRate;
    // A host that announces 0 samples still gets buffers of one sample; larger blocks go through
    // growBuffers.
    preparedBlockSize = std::max (1, samplesPerBlock);

    for (auto* set : { &upsamplerMain, &upsamplerKey })
        for (auto& os : *set)
        {
            os->initProcessing ((size_t) preparedBlockSize);
            os->reset();
        }

    // Has to be settled before the alignment delay restarts and the coefficients are computed,
    // since both depend on the factor.
    osMode4x = isOn (raw.osRender);

    // Both factors are brought to one whole-sample latency, so the factor can change
    // while playing without moving the audio.
    const double latency2x = (double) upsamplerMain[0]->getLatencyInSamples();
    const double latency4x = (double) upsamplerMain[1]->getLatencyInSamples();
    // The tiny subtraction stops rounding noise on a whole latency from adding a sample. With
    // latencies of 20.5 and 23.25 the common value is 24, and the delays below become 3.5 * 2 = 7
    // samples at 2x and 0.75 * 4 = 3 at 4x.
    osLatency = (int) std::ceil (std::max (latency2x, latency4x) - 0.000001);
    osAlignDelay[0] = (int) std::lround ((osLatency - latency2x) * 2.0);
    osAlignDelay[1] = (int) std::lround ((osLatency - latency4x) * 4.0);
    alignmentDelay.prepare (std::max (osAlignDelay[0], osAlignDelay[1]) + 1);
    alignmentDelay.restart (osAlignDelay[osMode4x ? 1 : 0]);

    // The new path is heard again once its filters hold nothing from before the change:
    // twice their common latency, and a little more for the stages' first samples.
    osHandover.prepare (dsp::rampLength (dsp::OversamplingHandover::kFadeSeconds, baseRate), 2 * osLatency + 32);
    // The dry path is delayed at the host rate by the full common latency, whichever factor is
    // active.
    dryAlignment.prepare (osLatency + 1);
    dryAlignment.restart (osLatency);
    dryAligned.setSize (2, preparedBlockSize);
    dryAligned.clear();

    limiterChannels = getMainBusNumInputChannels() < 2 ? 1 : 2;
    limiter.prepare (baseRate, limiterChannels);
    limiter.startAtCeiling (valueOf (raw.limitCeil));

    // The same figure holds for both factors, so the host need not be told of a new latency when
    // the factor changes.
    setLatencySamples (osLatency + dsp::TruePeakLimiter::delayFor (baseRate));

    recomputeSampleRateCoeffs();

    inputGainDb.setRate (baseRate);
    inputGainDb.jumpTo (valueOf (raw.input));

    // The order of this list is the stage index: entry s sets the starting bypass state of
    // stageFrames[s].
    const std::array<std::atomic<float>*, kNumStages> bypassSwitches {
        raw.satBypass, raw.fetBypass, raw.optoBypass, raw.preWidthBypass, raw.postWidthBypass
    };
    for (int s = 0; s < kNumStages; ++s)
        stageFrames[(size_t) s].startAt (isOn (bypassSwitches[(size_t) s]));

    saturation.startPlayback (valueOf (raw.drive));
    fet.startPlayback (valueOf (raw.fetInput), valueOf (raw.fetOutput));
    opto.startPlayback (valueOf (raw.optoGain));
    preWidth.startPlayback (valueOf (raw.width));
    postWidth.startPlayback (valueOf (raw.finalWidth));
    character.startPlayback (isOn (raw.zapOn), { valueOf (raw.zapGlue) / 100.0f, valueOf (raw.zapSmear) / 100.0f,
                                                 valueOf (raw.zapPush) / 100.0f });

    // Reserved for 4x even when playing at 2x, so that changing the factor needs no allocation
    // here: 512 samples become 2048.
    outputSection.reserve (4 * preparedBlockSize, false);
    routingGain.assign ((size_t) (4 * preparedBlockSize), 1.0f);

    // The routing jumps to the current order on the next line, so a snap still pending from a
    // state restore has nothing left to do.
    routingSnapRequested.store (false);
    routing.jumpTo (dsp::routingIndexFromRaw (valueOf (raw.routingState)));

    resetLiftState();
    outputSection.startPlayback (isOn (raw.volMatch), valueOf (raw.mix), valueOf (raw.output));
}

void DualCompProcessor::releaseResources()
{
    resetLiftState();
}

// Clears the held stage along with the lift of every frame; otherwise a drag in progress when
// playback stops could carry over into the next start.
void DualCompProcessor::resetLiftState() noexcept
{
    liftedStage.store (-1, std::memory_order_relaxed);
    for (auto& frame : stageFrames)
        frame.lift.settleIn();
}

// Everything that depends on the processing rate; run at preparation and whenever the
// oversampling factor changes.
void DualCompProcessor::recomputeSampleRateCoeffs()
{
    // With a base rate of 48000 this gives 96000 at 2x and 192000 at 4x. It must be set first, as
    // everything below is prepared from it.
    processingRate = baseRate * (osMode4x ? 4.0 : 2.0);

    for (auto& frame : stageFrames)
        frame.setRate (processingRate);
    routing.setRate (processingRate);

    saturation.prepare (processingRate);
    fet.prepare (processingRate);
    opto.prepare (processingRate);
    preWidth.prepare (processingRate);
    postWidth.prepare (processingRate);
    character.prepare (processingRate);
    outputSection.prepare (processingRate);
}

// Called from processBlock when the handover allows the change, before the block is upsampled.
// osMode4x is written first because the coefficient update reads it.
void DualCompProcessor::switchOversampling (bool use4x)
{
    osMode4x = use4x;
    const auto index = (size_t) (use4x ? 1 : 0);
    // The oversampler being switched to may still hold audio from when it last ran, so its filters
    // start empty.
    upsamplerMain[index]->reset();
    upsamplerKey[index]->reset();
    alignmentDelay.restart (osAlignDelay[index]);
    recomputeSampleRateCoeffs();
}

// Only when a host sends more than it announced: this allocates on the audio thread.
void DualCompProcessor::growBuffers (int numSamples)
{
    preparedBlockSize = numSamples;
    for (auto* set : { &upsamplerMain, &upsamplerKey })
        for (auto& os : *set)
            os->initProcessing ((size_t) numSamples);

    outputSection.reserve (4 * numSamples, true);
    // Keeps what the buffer holds, clears the added part and reuses the memory if it is already
    // large enough.
    dryAligned.setSize (2, numSamples, true, true, true);
    routingGain.resize ((size_t) (4 * numSamples), 1.0f);
}

// The input as it enters the oversampler, delayed to line up with the processed output.
// Kept on every block, so it is ready whenever the factor changes.
void DualCompProcessor::keepAlignedDry (const juce::AudioBuffer<float>& buffer, int numChannels)
{
    const int numSamples = buffer.getNumSamples();
    for (int ch = 0; ch < numChannels; ++ch)
        dryAligned.copyFrom (ch, 0, buffer, ch, 0, numSamples);
    dryAlignment.process (dryAligned.getArrayOfWritePointers(), numChannels, numSamples);
}

// Blends the downsampled output with the dry copy in place. The weights add up to 1: a wet weight
// of 0.25 takes a quarter of the processed signal and three quarters of the dry one.
void DualCompProcessor::crossToAlignedDry (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    auto* const* out = buffer.getArrayOfWritePointers();
    const auto* const* dry = dryAligned.getArrayOfReadPointers();
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Taken once per sample frame, so that both channels share a weight and the fade runs at
        // the host rate.
        const float w = osHandover.nextWetWeight();
        for (int ch = 0; ch < numChannels; ++ch)
            out[ch][i] = out[ch][i] * w + dry[ch][i] * (1.0f - w);
    }
}

juce::AudioProcessorEditor* DualCompProcessor::createEditor()
{
    // The caller takes ownership of the editor, which holds a reference to this processor and must
    // be deleted before it.
    return new DualCompEditor (*this);
}

// The plugin formats' entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DualCompProcessor();
}
