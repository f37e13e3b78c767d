/*
 * Passes the character stage its on/off switch and three amounts, scaled from percent to 0 … 1.
 */
#include "processor/PluginProcessor.h"

void DualCompProcessor::processCharacter (juce::AudioBuffer<float>& working)
{
    character.process (working, { isOn (raw.zapOn), { valueOf (raw.zapGlue) / 100.0f, valueOf (raw.zapSmear) / 100.0f,
                                                      valueOf (raw.zapPush) / 100.0f } });
}
