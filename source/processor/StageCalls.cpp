/*
 * Calls each stage on the buffer with its own controls, filled in by position. runChain picks the
 * first five methods in routing order, and may call them several times per block on short
 * segments; processCharacter has no place in that order. The two compressors also take a key, and
 * what they return goes to their meters.
 */
#include "processor/PluginProcessor.h"

// Each stage gets its controls as the host left them at the start of the call; the stage
// objects own everything else.

void DualCompProcessor::processSaturation (juce::AudioBuffer<float>& buffer)
{
    saturation.process (buffer, stageFrames[kSaturationStage],
                        { valueOf (raw.drive), isOn (raw.satType), isOn (raw.satBypass) }, satScope);
}

void DualCompProcessor::processFETCompressor (juce::AudioBuffer<float>& buffer)
{
    // Seven numbers come first, then three switches; swapping two of the same type would still
    // compile and silently cross the controls.
    const FetStage::Controls controls { valueOf (raw.fetInput),  valueOf (raw.fetOutput), valueOf (raw.fetAttack),
                                        valueOf (raw.fetRelease), valueOf (raw.fetRatio), valueOf (raw.fetScHpf),
                                        valueOf (raw.fetStereo), isOn (raw.fetBypass),   isOn (raw.fetScListen),
                                        isOn (raw.fetScExt) };
    // The key is fetched anew on each call, after runRouting has set keyOffset for the segment.
    fetGrMeter.exchange (fet.process (buffer, stageFrames[kFetStage], controls, currentKey()));
}

void DualCompProcessor::processOptoCompressor (juce::AudioBuffer<float>& buffer)
{
    const OptoStage::Controls controls { valueOf (raw.optoPeak),   valueOf (raw.optoGain), valueOf (raw.scHpf),
                                         valueOf (raw.optoStereo), isOn (raw.optoBypass),  isOn (raw.scListen),
                                         isOn (raw.optoScExt) };
    optoGrMeter.exchange (opto.process (buffer, stageFrames[kOptoStage], controls, currentKey()));
}

void DualCompProcessor::processPreWidth (juce::AudioBuffer<float>& buffer)
{
    preWidth.process (
        buffer, stageFrames[kPreWidthStage],
        { valueOf (raw.width), valueOf (raw.preWidthHpf), isOn (raw.preWidthBypass), isOn (raw.preWidthScListen) },
        preWidthScope);
}

void DualCompProcessor::processPostWidth (juce::AudioBuffer<float>& buffer)
{
    postWidth.process (buffer, stageFrames[kPostWidthStage],
                       { valueOf (raw.finalWidth), valueOf (raw.postWidthHpf), isOn (raw.postWidthBypass),
                         isOn (raw.postWidthScListen) },
                       postWidthScope);
}

void DualCompProcessor::processCharacter (juce::AudioBuffer<float>& working)
{
    // Dividing by 100 gives the stage its 0 … 1 amounts, in the order Glue, Smear, Push: 35
    // becomes 0.35.
    character.process (working, { isOn (raw.zapOn), { valueOf (raw.zapGlue) / 100.0f, valueOf (raw.zapSmear) / 100.0f,
                                                      valueOf (raw.zapPush) / 100.0f } });
}
