/*
 * Declares the plugin's parameters with their ranges, defaults and display names. The small
 * helpers wrap the JUCE parameter classes, and createParameterLayout calls them one after another;
 * that sequence fixes the host's parameter order. The processor's constructor runs it while
 * building its parameter tree, before the raw values are bound. Panels and presets then reach the
 * parameters by ID.
 */
#include "processor/PluginProcessor.h"

#include "dsp/RoutingOrder.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// The four parameters added after the first release carry version hint 2.
juce::ParameterID pid (const char* id, int version = 1) { return { id, version }; }

// Takes no version, so a float added through it carries hint 1; a later addition would need the
// argument that the other two helpers have.
void addFloat (Layout& layout, const char* id, const char* name, float start, float end, float step,
               float skew, float defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        pid (id), name, juce::NormalisableRange<float> (start, end, step, skew), defaultValue));
}

void addSwitch (Layout& layout, const char* id, const char* name, bool defaultOn, int version = 1)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (id, version), name, defaultOn));
}

void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& choices,
                int defaultIndex, int version = 1)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id, version), name, choices, defaultIndex));
}

// The position in this list is the routing index the parameter holds, so the texts must be added
// in index order.
juce::StringArray routingChoices()
{
    juce::StringArray choices;
    for (int i = 0; i < dsp::kNumRoutingOrders; ++i)
        choices.add (dsp::routingChoiceText (i));
    return choices;
}

// The index is what gets stored: 0 is linked and 3 is side only. The selector's button texts
// follow the same order.
const juce::StringArray stereoModes { "L/R", "M/S", "Mid", "Side" };
// A skew below 1 gives the low frequencies more of the knob's travel. Halfway round, a 20 to 500
// Hz range reads 20 + 480 * 0.5^(1/0.3), about 68 Hz, where a linear one would read 260.
constexpr float kFreqSkew = 0.3f;
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout DualCompProcessor::createParameterLayout()
{
    using namespace ParamID;
    Layout layout;

    addFloat (layout, INPUT, "Input Gain", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, DRIVE, "Saturation Drive", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f);
    // A two-way switch, though the panel shows it as an EVEN / ODD button pair; presets write it
    // as 0 or 1.
    addSwitch (layout, SAT_TYPE, "Sat Character", false);
    addFloat (layout, FET_INPUT, "FET Input", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, FET_ATTACK, "FET Attack", 1.0f, 7.0f, 0.1f, 1.0f, 4.0f);
    addFloat (layout, FET_RELEASE, "FET Release", 1.0f, 7.0f, 0.1f, 1.0f, 4.0f);
    addChoice (layout, FET_RATIO, "FET Ratio", { "4:1", "8:1", "12:1", "20:1", "All" }, 0);
    addFloat (layout, FET_OUTPUT, "FET Output", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f);
    // On means the stage is bypassed. The FET and the saturation start bypassed, while the opto
    // and both width stages start active with neutral settings.
    addSwitch (layout, FET_BYPASS, "FET Bypass", true);
    addFloat (layout, FET_SC_HPF, "FET Sidechain HPF", 20.0f, 500.0f, 1.0f, kFreqSkew, 20.0f);
    addSwitch (layout, FET_SC_LISTEN, "FET SC Listen", false);
    addFloat (layout, OPTO_PEAK, "Peak Reduction", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, OPTO_GAIN, "Opto Gain", 0.0f, 24.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, SC_HPF, "Sidechain HPF", 20.0f, 500.0f, 1.0f, kFreqSkew, 20.0f);
    addSwitch (layout, OPTO_MODE, "Opto Mode", false);
    addSwitch (layout, OPTO_BYPASS, "Opto Bypass", false);
    addSwitch (layout, SC_LISTEN, "SC Listen", false);
    addFloat (layout, ZAP_GLUE, "ZAP! Glue", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, ZAP_SMEAR, "ZAP! Smear", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, ZAP_PUSH, "ZAP! Push", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f);
    addSwitch (layout, ZAP_ON, "ZAP! On", true);
    addFloat (layout, WIDTH, "Stereo Width", -100.0f, 100.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, FINAL_WIDTH, "Final Width", -100.0f, 100.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, PRE_WIDTH_HPF, "Pre Width Mono Below", 20.0f, 500.0f, 1.0f, kFreqSkew, 20.0f);
    addFloat (layout, POST_WIDTH_HPF, "Post Width Mono Below", 20.0f, 500.0f, 1.0f, kFreqSkew, 20.0f);
    addSwitch (layout, SAT_BYPASS, "Sat Bypass", true);
    addSwitch (layout, PRE_WIDTH_BYPASS, "Pre Width Bypass", false);
    addSwitch (layout, POST_WIDTH_BYPASS, "Post Width Bypass", false);
    addSwitch (layout, PRE_WIDTH_SC_LISTEN, "Pre Width SC Listen", false);
    addSwitch (layout, POST_WIDTH_SC_LISTEN, "Post Width SC Listen", false);
    addSwitch (layout, VOL_MATCH, "Volume Match", false);
    addSwitch (layout, LIMIT_ON, "Limiter On", false);
    addFloat (layout, LIMIT_CEIL, "Limiter Ceiling", -24.0f, 0.0f, 0.1f, 1.0f, 0.0f);
    addSwitch (layout, OS_RENDER, "Oversampling 4x", false);
    addFloat (layout, MIX, "Dry/Wet Mix", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f);
    addFloat (layout, OUTPUT, "Master Output", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f);
    addChoice (layout, ROUTING_STATE, "Routing Order", routingChoices(), dsp::kDefaultRoutingIndex);
    // These come last with hint 2, so the parameters before them keep their positions. JUCE uses
    // the hint to keep Audio Unit parameter order stable across releases.
    addSwitch (layout, FET_SC_EXT, "FET External Key", false, 2);
    addChoice (layout, FET_STEREO, "FET Stereo Mode", stereoModes, 0, 2);
    addSwitch (layout, OPTO_SC_EXT, "Opto External Key", false, 2);
    addChoice (layout, OPTO_STEREO, "Opto Stereo Mode", stereoModes, 0, 2);

    return layout;
}
