/*
 * Pins the parameter set as a host sees it: order, IDs, names, ranges, defaults, choice texts and
 * how values are mapped. The expected values are written out as literals and not taken from the
 * ParamID constants, so a changed ID shows up as a failure. That matters because saved sessions
 * and automation find parameters by ID and store choices by position. Each test builds its own
 * processor, so values set in one do not reach another.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/Render.h"

namespace
{
// One row for each parameter. Ranges and defaults are in real units, not normalised; for a choice
// the default is an index, and for a switch it is 0 or 1.
struct Expected
{
    const char* id;
    const char* name;
    char kind; // f float, s switch, c choice
    float start, end, step, skew, defaultValue;
    int version;
};

// The whole parameter set in host order.
const Expected kTable[] {
    { "INPUT", "Input Gain", 'f', -24, 24, 0.1f, 1, 0, 1 },
    { "DRIVE", "Saturation Drive", 'f', 0, 100, 0.1f, 1, 0, 1 },
    { "SAT_TYPE", "Sat Character", 's', 0, 1, 1, 1, 0, 1 },
    { "FET_INPUT", "FET Input", 'f', -24, 24, 0.1f, 1, 0, 1 },
    { "FET_ATTACK", "FET Attack", 'f', 1, 7, 0.1f, 1, 4, 1 },
    { "FET_RELEASE", "FET Release", 'f', 1, 7, 0.1f, 1, 4, 1 },
    { "FET_RATIO", "FET Ratio", 'c', 0, 4, 1, 1, 0, 1 },
    { "FET_OUTPUT", "FET Output", 'f', -24, 24, 0.1f, 1, 0, 1 },
    { "FET_BYPASS", "FET Bypass", 's', 0, 1, 1, 1, 1, 1 },
    { "FET_SC_HPF", "FET Sidechain HPF", 'f', 20, 500, 1, 0.3f, 20, 1 },
    { "FET_SC_LISTEN", "FET SC Listen", 's', 0, 1, 1, 1, 0, 1 },
    { "OPTO_PEAK", "Peak Reduction", 'f', 0, 100, 0.1f, 1, 0, 1 },
    { "OPTO_GAIN", "Opto Gain", 'f', 0, 24, 0.1f, 1, 0, 1 },
    { "SC_HPF", "Sidechain HPF", 'f', 20, 500, 1, 0.3f, 20, 1 },
    { "OPTO_MODE", "Opto Mode", 's', 0, 1, 1, 1, 0, 1 },
    { "OPTO_BYPASS", "Opto Bypass", 's', 0, 1, 1, 1, 0, 1 },
    { "SC_LISTEN", "SC Listen", 's', 0, 1, 1, 1, 0, 1 },
    { "ZAP_GLUE", "ZAP! Glue", 'f', 0, 100, 0.1f, 1, 0, 1 },
    { "ZAP_SMEAR", "ZAP! Smear", 'f', 0, 100, 0.1f, 1, 0, 1 },
    { "ZAP_PUSH", "ZAP! Push", 'f', 0, 100, 0.1f, 1, 0, 1 },
    { "ZAP_ON", "ZAP! On", 's', 0, 1, 1, 1, 1, 1 },
    { "WIDTH", "Stereo Width", 'f', -100, 100, 0.1f, 1, 0, 1 },
    { "FINAL_WIDTH", "Final Width", 'f', -100, 100, 0.1f, 1, 0, 1 },
    { "PRE_WIDTH_HPF", "Pre Width Mono Below", 'f', 20, 500, 1, 0.3f, 20, 1 },
    { "POST_WIDTH_HPF", "Post Width Mono Below", 'f', 20, 500, 1, 0.3f, 20, 1 },
    { "SAT_BYPASS", "Sat Bypass", 's', 0, 1, 1, 1, 1, 1 },
    { "PRE_WIDTH_BYPASS", "Pre Width Bypass", 's', 0, 1, 1, 1, 0, 1 },
    { "POST_WIDTH_BYPASS", "Post Width Bypass", 's', 0, 1, 1, 1, 0, 1 },
    { "PRE_WIDTH_SC_LISTEN", "Pre Width SC Listen", 's', 0, 1, 1, 1, 0, 1 },
    { "POST_WIDTH_SC_LISTEN", "Post Width SC Listen", 's', 0, 1, 1, 1, 0, 1 },
    { "VOL_MATCH", "Volume Match", 's', 0, 1, 1, 1, 0, 1 },
    { "LIMIT_ON", "Limiter On", 's', 0, 1, 1, 1, 0, 1 },
    { "LIMIT_CEIL", "Limiter Ceiling", 'f', -24, 0, 0.1f, 1, 0, 1 },
    { "OS_RENDER", "Oversampling 4x", 's', 0, 1, 1, 1, 0, 1 },
    { "MIX", "Dry/Wet Mix", 'f', 0, 100, 0.1f, 1, 100, 1 },
    { "OUTPUT", "Master Output", 'f', -24, 24, 0.1f, 1, 0, 1 },
    { "ROUTING_STATE", "Routing Order", 'c', 0, 119, 1, 1, 13, 1 },
    { "FET_SC_EXT", "FET External Key", 's', 0, 1, 1, 1, 0, 2 },
    { "FET_STEREO", "FET Stereo Mode", 'c', 0, 3, 1, 1, 0, 2 },
    { "OPTO_SC_EXT", "Opto External Key", 's', 0, 1, 1, 1, 0, 2 },
    { "OPTO_STEREO", "Opto Stereo Mode", 'c', 0, 3, 1, 1, 0, 2 },
};
} // namespace

// The host index i selects the table row, so inserting or moving a parameter makes the rows after
// it fail as well. New entries belong at the end of the table.
TEST (ParameterSet, EveryParameterInHostOrderWithItsRangeDefaultAndVersion)
{
    DualCompProcessor p;
    const auto& params = p.getParameters();
    // Both sizes are asserted before the loop, so kTable[i] can't run past its end.
    ASSERT_EQ (params.size(), 41);
    ASSERT_EQ (std::size (kTable), 41u);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& e = kTable[i];
        SCOPED_TRACE (e.id);
        // A failed cast gives null, and the assertion stops the test before ranged is used.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), e.id);
        // 100 is the maximum length; it is longer than any name in the table, so none is cut
        // short.
        EXPECT_EQ (ranged->getName (100), e.name);
        // JUCE uses the version hint to keep Audio Unit parameter order stable when a later
        // release adds parameters. The four rows with 2 are therefore grouped after those with 1.
        EXPECT_EQ (ranged->getVersionHint(), e.version);
        EXPECT_EQ (ranged->getLabel(), "");

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start);
        EXPECT_FLOAT_EQ (range.end, e.end);
        EXPECT_FLOAT_EQ (range.interval, e.step);
        EXPECT_FLOAT_EQ (range.skew, e.skew);
        EXPECT_FALSE (range.symmetricSkew);
        // getDefaultValue() is normalised to 0..1, so it is converted back to real units first.
        // The next check reads the current value, which in a new processor must equal the default.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), e.defaultValue);
        EXPECT_FLOAT_EQ (test::getParam (p, e.id), e.defaultValue);

        switch (e.kind)
        {
            // A parameter with the right range but the wrong class would still pass the checks
            // above; the cast tells the three kinds apart.
            case 'f': EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr); break;
            case 's': EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr); break;
            case 'c': EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (ranged), nullptr); break;
            default: FAIL();
        }
    }
}

TEST (ParameterSet, ChoiceListsAndTheirTexts)
{
    DualCompProcessor p;
    auto* ratio = dynamic_cast<juce::AudioParameterChoice*> (p.parameters.getParameter ("FET_RATIO"));
    ASSERT_NE (ratio, nullptr);
    // The position in the list is the stored value: index 0 is 4:1 and index 4 is "All".
    EXPECT_EQ (ratio->choices, juce::StringArray ({ "4:1", "8:1", "12:1", "20:1", "All" }));

    for (const char* id : { "FET_STEREO", "OPTO_STEREO" })
    {
        auto* mode = dynamic_cast<juce::AudioParameterChoice*> (p.parameters.getParameter (id));
        ASSERT_NE (mode, nullptr);
        EXPECT_EQ (mode->choices, juce::StringArray ({ "L/R", "M/S", "Mid", "Side" }));
    }

    auto* routing = dynamic_cast<juce::AudioParameterChoice*> (p.parameters.getParameter ("ROUTING_STATE"));
    ASSERT_NE (routing, nullptr);
    // Five stages can be ordered in 5! = 120 ways, which gives the indices 0 to 119.
    ASSERT_EQ (routing->choices.size(), 120);
    EXPECT_EQ (routing->choices[0], "Sat>FET>Opto>PreW>PostW");
    EXPECT_EQ (routing->choices[1], "Sat>FET>Opto>PostW>PreW");
    // The orders are listed lexicographically, starting from Sat, FET, Opto, PreW, PostW. 13 =
    // 0·24 + 2·6 + 0·2 + 1 takes Sat, then the third of the remaining four (PreW), then FET, then
    // the second of the last two (PostW), which leaves Opto.
    EXPECT_EQ (routing->choices[13], "Sat>PreW>FET>PostW>Opto");
    EXPECT_EQ (routing->choices[119], "PostW>PreW>Opto>FET>Sat");
    EXPECT_EQ (routing->getCurrentValueAsText(), "Sat>PreW>FET>PostW>Opto");
}

TEST (ParameterSet, SkewedFrequenciesAndCeilingLimits)
{
    DualCompProcessor p;
    // Half travel gives 0.5^3.33 ≈ 0.099, so about 67.6 Hz instead of the 260 Hz of a linear
    // control. The tolerance of 1 leaves room for rounding to whole hertz.
    auto* hpf = p.parameters.getParameter ("FET_SC_HPF");
    // The skew puts most of the travel on the low frequencies: 20 + 480 p^(1/0.3).
    EXPECT_NEAR (hpf->convertFrom0to1 (0.5f), 20.0f + 480.0f * std::pow (0.5f, 1.0f / 0.3f), 1.0f);
    test::setParam (p, "FET_SC_HPF", 20.0f);
    EXPECT_FLOAT_EQ (test::getParam (p, "FET_SC_HPF"), 20.0f);
    // The step is 1 Hz, so 63.4 snaps to 63.
    test::setParam (p, "FET_SC_HPF", 63.4f);
    EXPECT_FLOAT_EQ (test::getParam (p, "FET_SC_HPF"), 63.0f);

    // 3 lies above the range of −24 to 0, so it has to be held at the upper end.
    test::setParam (p, "LIMIT_CEIL", 3.0f);
    EXPECT_FLOAT_EQ (test::getParam (p, "LIMIT_CEIL"), 0.0f);
}
