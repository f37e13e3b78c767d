/*
 * Fills the table of parameter pointers by asking the value tree for each ID once. String lookups
 * therefore end here, and later reads go straight to the atomics. The tree owns those atomics, so
 * it must outlive the table.
 */
#include "processor/RawParameters.h"

#include "processor/ParameterIds.h"

void RawParameters::bind (juce::AudioProcessorValueTreeState& tree)
{
    using namespace ParamID;
    // Each ID must exist in the tree's layout: a debug build stops at the assertion, and valueOf
    // later dereferences the pointer without a null check.
    const auto raw = [&tree] (const char* id)
    {
        auto* value = tree.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    };

    // Pointers are stored, not values, so a later parameter change shows up without binding again.
    input = raw (INPUT);
    drive = raw (DRIVE);
    satType = raw (SAT_TYPE);
    fetInput = raw (FET_INPUT);
    fetAttack = raw (FET_ATTACK);
    fetRelease = raw (FET_RELEASE);
    fetRatio = raw (FET_RATIO);
    fetOutput = raw (FET_OUTPUT);
    fetBypass = raw (FET_BYPASS);
    fetScHpf = raw (FET_SC_HPF);
    fetScListen = raw (FET_SC_LISTEN);
    optoPeak = raw (OPTO_PEAK);
    optoGain = raw (OPTO_GAIN);
    scHpf = raw (SC_HPF);
    optoBypass = raw (OPTO_BYPASS);
    scListen = raw (SC_LISTEN);
    zapGlue = raw (ZAP_GLUE);
    zapSmear = raw (ZAP_SMEAR);
    zapPush = raw (ZAP_PUSH);
    zapOn = raw (ZAP_ON);
    width = raw (WIDTH);
    finalWidth = raw (FINAL_WIDTH);
    preWidthHpf = raw (PRE_WIDTH_HPF);
    postWidthHpf = raw (POST_WIDTH_HPF);
    satBypass = raw (SAT_BYPASS);
    preWidthBypass = raw (PRE_WIDTH_BYPASS);
    postWidthBypass = raw (POST_WIDTH_BYPASS);
    preWidthScListen = raw (PRE_WIDTH_SC_LISTEN);
    postWidthScListen = raw (POST_WIDTH_SC_LISTEN);
    volMatch = raw (VOL_MATCH);
    limitOn = raw (LIMIT_ON);
    limitCeil = raw (LIMIT_CEIL);
    osRender = raw (OS_RENDER);
    mix = raw (MIX);
    output = raw (OUTPUT);
    routingState = raw (ROUTING_STATE);
    fetScExt = raw (FET_SC_EXT);
    fetStereo = raw (FET_STEREO);
    optoScExt = raw (OPTO_SC_EXT);
    optoStereo = raw (OPTO_STEREO);
}
