/*
 * Runs the opto stage in place on one block and stores its gain reduction for the meter.
 */
#include "processor/PluginProcessor.h"

void DualCompProcessor::processOptoCompressor (juce::AudioBuffer<float>& buffer)
{
    // Positional too; peak reduction comes first, then make-up.
    const OptoStage::Controls controls { valueOf (raw.optoPeak),   valueOf (raw.optoGain), valueOf (raw.scHpf),
                                         valueOf (raw.optoStereo), isOn (raw.optoBypass),  isOn (raw.scListen),
                                         isOn (raw.optoScExt) };
    optoGrMeter.exchange (opto.process (buffer, stageFrames[kOptoStage], controls, currentKey()));
}
