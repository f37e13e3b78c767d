/*
 * Gathers the FET controls for one block, runs the stage in place and stores its gain reduction
 * for the meter.
 */
#include "processor/PluginProcessor.h"

void DualCompProcessor::processFETCompressor (juce::AudioBuffer<float>& buffer)
{
    // Filled by position: the order must follow the fields of Controls.
    const FetStage::Controls controls { valueOf (raw.fetInput),  valueOf (raw.fetOutput), valueOf (raw.fetAttack),
                                        valueOf (raw.fetRelease), valueOf (raw.fetRatio), valueOf (raw.fetScHpf),
                                        valueOf (raw.fetStereo), isOn (raw.fetBypass),   isOn (raw.fetScListen),
                                        isOn (raw.fetScExt) };
    fetGrMeter.exchange (fet.process (buffer, stageFrames[kFetStage], controls, currentKey()));
}
