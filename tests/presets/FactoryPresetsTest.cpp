/*
 * Pins the factory presets to a second, hand-written table and checks what loading one does to a
 * processor. The table tests compare names, orders and values entry by entry. The load tests start
 * from scrambled or switched parameters, load a preset and expect its listed values, defaults for
 * the rest, its own order, and untouched values for a fixed set of independent switches. Further
 * tests cover the modified flag, the notifications a host receives and the dip in the audio when
 * the order changes. Both kExpected and kIndependent are kept apart from the code under test, so
 * an intended change to the presets has to be made here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "presets/FactoryPresets.h"
#include "support/EngineProbe.h"
#include "support/Render.h"
#include "support/StateSupport.h"

namespace
{
using test::ranged;

// Values are sparse: a parameter missing from the list is expected at its default after a load,
// which is why "Init / Clean" has an empty list. The order of the entries matters as well, because
// the table test compares them position by position.
struct ExpectedPreset
{
    const char* name;
    // The order of the five stages as one number, matching the position of the permutation in a
    // sorted list counted from 0. For { 0, 3, 1, 4, 2 } that is 0 x 24 + 2 x 6 + 0 x 2 + 1 = 13,
    // and for { 1, 0, 3, 4, 2 } it is 24 + 0 + 2 + 1 = 27.
    int routing;
    std::vector<presets::PresetValue> values;
};

// The ten presets as published, values in their listed order.
const std::vector<ExpectedPreset> kExpected {
    { "Init / Clean", 13, {} },
    { "Drum Smash 30%", 13,
      { { "FET_BYPASS", 0 }, { "FET_RATIO", 4 }, { "FET_ATTACK", 7 }, { "FET_RELEASE", 6 }, { "FET_INPUT", 12 },
        { "FET_OUTPUT", 10 }, { "FET_SC_HPF", 60 }, { "MIX", 30 }, { "OUTPUT", -3.6f } } },
    { "Room Pump", 13,
      { { "FET_BYPASS", 0 }, { "FET_RATIO", 1 }, { "FET_ATTACK", 6 }, { "FET_RELEASE", 5 }, { "FET_INPUT", 10 },
        { "FET_OUTPUT", 6 }, { "FET_SC_HPF", 80 }, { "OPTO_PEAK", 40 }, { "OPTO_GAIN", 2 }, { "OUTPUT", -2 },
        { "LIMIT_ON", 1 }, { "LIMIT_CEIL", -1 } } },
    { "Mid Punch / Side Crush", 13,
      { { "FET_BYPASS", 0 }, { "FET_STEREO", 3 }, { "FET_RATIO", 4 }, { "FET_ATTACK", 7 }, { "FET_RELEASE", 6 },
        { "FET_INPUT", 14 }, { "FET_OUTPUT", 4 }, { "POST_WIDTH_HPF", 120 }, { "OUTPUT", -1.5f }, { "LIMIT_ON", 1 },
        { "LIMIT_CEIL", -1 } } },
    { "Crunch First", 13,
      { { "SAT_BYPASS", 0 }, { "SAT_TYPE", 0 }, { "DRIVE", 45 }, { "FET_BYPASS", 0 }, { "FET_RATIO", 1 },
        { "FET_ATTACK", 4 }, { "FET_RELEASE", 5 }, { "FET_INPUT", 8 }, { "FET_OUTPUT", 4 }, { "OUTPUT", -3.5f },
        { "LIMIT_ON", 1 }, { "LIMIT_CEIL", -1 } } },
    { "Snare Crack", 27,
      { { "FET_BYPASS", 0 }, { "FET_RATIO", 0 }, { "FET_ATTACK", 6 }, { "FET_RELEASE", 6 }, { "FET_INPUT", 8 },
        { "FET_OUTPUT", 3 }, { "SAT_BYPASS", 0 }, { "SAT_TYPE", 1 }, { "DRIVE", 30 }, { "ZAP_PUSH", 50 },
        { "OUTPUT", -3.3f }, { "LIMIT_ON", 1 }, { "LIMIT_CEIL", -1 } } },
    { "Trash Bus", 13,
      { { "SAT_BYPASS", 0 }, { "SAT_TYPE", 1 }, { "DRIVE", 80 }, { "FET_BYPASS", 0 }, { "FET_RATIO", 3 },
        { "FET_ATTACK", 7 }, { "FET_RELEASE", 7 }, { "FET_INPUT", 10 }, { "FET_OUTPUT", 8 }, { "ZAP_GLUE", 40 },
        { "ZAP_PUSH", 50 }, { "MIX", 50 }, { "LIMIT_ON", 1 }, { "LIMIT_CEIL", -6 }, { "OUTPUT", -4.4f } } },
    { "Vocal 76 > 2A", 13,
      { { "SAT_BYPASS", 0 }, { "SAT_TYPE", 1 }, { "DRIVE", 25 }, { "FET_BYPASS", 0 }, { "FET_RATIO", 0 },
        { "FET_ATTACK", 5 }, { "FET_RELEASE", 5 }, { "FET_INPUT", 6 }, { "FET_OUTPUT", 2 }, { "FET_SC_HPF", 100 },
        { "OPTO_PEAK", 40 }, { "OPTO_GAIN", 3 }, { "SC_HPF", 100 }, { "OUTPUT", -2.6f }, { "LIMIT_ON", 1 },
        { "LIMIT_CEIL", -1 } } },
    { "Bass Weight", 13,
      { { "SAT_BYPASS", 0 }, { "SAT_TYPE", 0 }, { "DRIVE", 35 }, { "OPTO_PEAK", 45 }, { "OPTO_GAIN", 3 },
        { "PRE_WIDTH_HPF", 100 }, { "POST_WIDTH_HPF", 100 }, { "OUTPUT", 2 }, { "LIMIT_ON", 1 }, { "LIMIT_CEIL", -1 } } },
    { "Gentle Width", 13, { { "OPTO_BYPASS", 1 }, { "FINAL_WIDTH", 10 }, { "POST_WIDTH_HPF", 120 } } },
};

// ROUTING_STATE is a special member: it doesn't count as a preset value, yet a load does write it
// from the preset's order. The tests below therefore handle it separately from the other seven.
const char* const kIndependent[] { "OS_RENDER", "FET_SC_EXT", "OPTO_SC_EXT", "FET_SC_LISTEN",
                                   "SC_LISTEN", "PRE_WIDTH_SC_LISTEN", "POST_WIDTH_SC_LISTEN", "ROUTING_STATE" };

float rawOf (DualCompProcessor& p, const juce::String& id) { return p.parameters.getRawParameterValue (id)->load(); }

// Compares text, not pointers, and deliberately uses the local list instead of
// presets::isPresetIndependent, so the load tests don't rely on the function they help to check.
bool isIndependent (const juce::String& id)
{
    return std::any_of (std::begin (kIndependent), std::end (kIndependent), [&] (const char* s) { return id == s; });
}

// The value a preset should leave on a parameter, in its own units.
float expectedValue (const ExpectedPreset& preset, juce::RangedAudioParameter& parameter)
{
    // getDefaultValue is normalised to 0..1, while the preset table holds real units, so the
    // default is converted first. The loop doesn't stop at a match, so a later entry for the same
    // ID wins, as it does in presets::findValue.
    float value = parameter.convertFrom0to1 (parameter.getDefaultValue());
    for (const auto& v : preset.values)
        if (parameter.getParameterID() == v.id)
            value = v.value;
    return value;
}

// The switches presets leave alone, all moved off their defaults.
void flipIndependentSwitches (DualCompProcessor& p)
{
    for (const char* id : kIndependent)
        if (std::strcmp (id, "ROUTING_STATE") != 0)
            test::setParam (p, id, 1.0f);
}
} // namespace

//==============================================================================
TEST (FactoryPresets, TableHoldsTheTenPresetsAsPublished)
{
    // Fatal on purpose: the loop indexes both tables with the same counter. The same goes for the
    // count of values inside it.
    ASSERT_EQ (presets::factory.size(), kExpected.size());
    for (size_t i = 0; i < kExpected.size(); ++i)
    {
        const auto& actual = presets::factory[i];
        const auto& expected = kExpected[i];
        SCOPED_TRACE (expected.name);
        EXPECT_STREQ (actual.name, expected.name);
        EXPECT_EQ (dsp::encodeRouting (actual.order), expected.routing);
        ASSERT_EQ (actual.numValues, (int) expected.values.size());
        for (int k = 0; k < actual.numValues; ++k)
        {
            EXPECT_STREQ (actual.values[k].id, expected.values[(size_t) k].id);
            EXPECT_EQ (actual.values[k].value, expected.values[(size_t) k].value) << actual.values[k].id;
        }
    }
    EXPECT_EQ (presets::factory[0].order, (std::array<int, 5> { 0, 3, 1, 4, 2 }));
    EXPECT_EQ (presets::factory[5].order, (std::array<int, 5> { 1, 0, 3, 4, 2 }));
}

TEST (FactoryPresets, EveryListedValueIsALegalValueOfAPresetDependentParameter)
{
    DualCompProcessor p;
    for (const auto& preset : presets::factory)
        for (int k = 0; k < preset.numValues; ++k)
        {
            const auto& v = preset.values[k];
            SCOPED_TRACE (juce::String (preset.name) + " " + v.id);
            auto* parameter = p.parameters.getParameter (v.id);
            ASSERT_NE (parameter, nullptr);
            EXPECT_FALSE (presets::isPresetIndependent (v.id));
            // Converting to 0..1 snaps the value to the parameter's legal range and steps. A value
            // beyond the maximum would come back as the maximum, so a round trip that returns the
            // listed number shows that it can be set as written.
            EXPECT_NEAR (parameter->convertFrom0to1 (parameter->convertTo0to1 (v.value)), v.value, 1e-4f);
        }
}

TEST (FactoryPresets, PresetIndependenceIsAnExactMatchOnEightIds)
{
    for (const char* id : kIndependent)
        EXPECT_TRUE (presets::isPresetIndependent (id)) << id;

    // Near misses in case, surrounding spaces, a missing last letter and an extra character, so a
    // prefix search or a comparison that ignores case would fail here.
    for (const char* id : { "", "INPUT", "FET_BYPASS", "os_render", "OS_RENDER ", " OS_RENDER", "OS_RENDE",
                            "ROUTING_STATE_", "SC_LISTEN\t", "OPTO_MODE" })
        EXPECT_FALSE (presets::isPresetIndependent (id)) << "'" << id << "'";
    EXPECT_FALSE (presets::isPresetIndependent (nullptr));

    DualCompProcessor p;
    int independent = 0;
    // Counts over the registered parameters, which shows that the eight IDs exist in the processor
    // and aren't just strings in a list.
    for (auto* parameter : p.getParameters())
        independent += presets::isPresetIndependent (ranged (parameter).getParameterID().toRawUTF8()) ? 1 : 0;
    EXPECT_EQ (independent, 8);
}

TEST (FactoryPresets, FindValueLetsALaterEntryWin)
{
    const presets::PresetValue values[] { { "DRIVE", 10 }, { "MIX", 5 }, { "DRIVE", 20 } };
    // The count is passed separately from the array, and all three entries are in use. DRIVE
    // appears at positions 0 and 2, so the search has to return 20 and not 10.
    const presets::FactoryPreset preset { "test", { 0, 1, 2, 3, 4 }, values, 3 };
    ASSERT_NE (presets::findValue (preset, "DRIVE"), nullptr);
    EXPECT_EQ (presets::findValue (preset, "DRIVE")->value, 20.0f);
    EXPECT_EQ (presets::findValue (preset, "MIX")->value, 5.0f);
    EXPECT_EQ (presets::findValue (preset, "INPUT"), nullptr);
    EXPECT_EQ (presets::findValue (preset, nullptr), nullptr);
    EXPECT_EQ (presets::findValue (presets::factory[0], "DRIVE"), nullptr);
}

//==============================================================================
TEST (FactoryPresetLoad, EachPresetSetsItsValuesDefaultsAndOrderAndIsThenUnmodified)
{
    for (int index = 0; index < presets::kNumFactoryPresets; ++index)
    {
        const auto& expected = kExpected[(size_t) index];
        SCOPED_TRACE (expected.name);
        DualCompProcessor p;
        // Scrambling first makes a value that the load forgets to reset show up, which a new
        // processor already at its defaults would hide. The seed depends on the index, so a
        // failure can be repeated. The snapshot has to come after both changes, since it is the
        // reference for the switches that must stay put.
        test::randomise (p, (unsigned) index + 1);
        flipIndependentSwitches (p);
        const auto before = test::snapshot (p);

        p.loadFactoryPreset (index);
        EXPECT_EQ (p.getCurrentPresetIndex(), index);
        EXPECT_EQ (rawOf (p, "ROUTING_STATE"), (float) expected.routing);
        EXPECT_FALSE (p.isFactoryPresetModified());

        const auto& parameters = p.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
        {
            auto& parameter = ranged (parameters[i]);
            const auto id = parameter.getParameterID();
            SCOPED_TRACE (id);
            if (id == "ROUTING_STATE")
                continue;
            if (isIndependent (id))
                EXPECT_EQ (rawOf (p, id), before.raw[(size_t) i]);
            else
                EXPECT_NEAR (rawOf (p, id), expectedValue (expected, parameter), 1e-4f);
        }
    }
}

TEST (FactoryPresetLoad, InitAfterAnyPresetRestoresEveryDefaultAndLeavesTheIndependentOnesAlone)
{
    // Starts at 1, since preset 0 is the one loaded afterwards to undo the others.
    for (int index = 1; index < presets::kNumFactoryPresets; ++index)
    {
        SCOPED_TRACE (index);
        DualCompProcessor p;
        flipIndependentSwitches (p);
        p.loadFactoryPreset (index);
        p.loadFactoryPreset (0);

        for (auto* parameter : p.getParameters())
        {
            auto& r = ranged (parameter);
            const auto id = r.getParameterID();
            SCOPED_TRACE (id);
            if (id == "ROUTING_STATE")
                EXPECT_EQ (rawOf (p, id), 13.0f);
            else if (isIndependent (id))
                EXPECT_EQ (rawOf (p, id), 1.0f);
            else
                EXPECT_EQ (r.getValue(), r.getDefaultValue());
        }
        EXPECT_FALSE (p.isFactoryPresetModified());
    }
}

TEST (FactoryPresetLoad, AnIndexOutsideTheTableChangesNothing)
{
    DualCompProcessor p;
    p.loadFactoryPreset (3);
    // Moves the values away from preset 3, so a bad index that fell back to reloading the current
    // preset, or to the first or last one, would change the snapshot. The table ends at 9, which
    // makes 10 the first index outside it.
    test::randomise (p, 5);
    const auto before = test::snapshot (p);
    for (int index : { 10, -1, 11, 100, INT_MAX, INT_MIN })
    {
        p.loadFactoryPreset (index);
        EXPECT_TRUE (test::same (test::snapshot (p), before)) << index;
    }
}

TEST (FactoryPresetModified, FollowsEditsOfPresetDependentParametersAndTheOrder)
{
    DualCompProcessor p;
    p.loadFactoryPreset (1); // "Drum Smash 30%": FET_INPUT 12 dB
    ASSERT_FALSE (p.isFactoryPresetModified());

    test::setParam (p, "FET_INPUT", 12.1f);
    EXPECT_TRUE (p.isFactoryPresetModified());
    // Going back to 12 clears the mark, so it reflects a comparison of current values and not a
    // memory that something was once edited.
    test::setParam (p, "FET_INPUT", 12.0f);
    EXPECT_FALSE (p.isFactoryPresetModified());

    // The switches presets leave alone never mark it.
    for (const char* id : kIndependent)
    {
        if (std::strcmp (id, "ROUTING_STATE") == 0)
            continue;
        test::setParam (p, id, 1.0f);
        EXPECT_FALSE (p.isFactoryPresetModified()) << id;
    }

    // A new order does, and the old one clears it again.
    test::setParam (p, "ROUTING_STATE", 14.0f);
    EXPECT_TRUE (p.isFactoryPresetModified());
    test::setParam (p, "ROUTING_STATE", 13.0f);
    EXPECT_FALSE (p.isFactoryPresetModified());

    // A parameter the preset leaves at its default marks it too.
    test::setParam (p, "OPTO_MODE", 1.0f);
    EXPECT_TRUE (p.isFactoryPresetModified());
    test::setParam (p, "OPTO_MODE", 0.0f);
    EXPECT_FALSE (p.isFactoryPresetModified());

    // A restored state is compared with the preset it names.
    DualCompProcessor other;
    other.loadFactoryPreset (5);
    const auto blob = test::save (other);
    // At this point p still has preset 1 loaded. The restored state must bring the index 5 along
    // with the values, or they would be compared with the wrong preset and appear modified.
    test::restore (p, blob);
    EXPECT_EQ (p.getCurrentPresetIndex(), 5);
    EXPECT_FALSE (p.isFactoryPresetModified());
    test::setParam (p, "DRIVE", 30.1f);
    EXPECT_TRUE (p.isFactoryPresetModified());
}

TEST (FactoryPresetLoad, HostSeesAGestureAroundEveryChangeInParameterOrderThenTheOrder)
{
    // Writes each notification as a short string, for example "<4", "=4", ">4" for the start of a
    // gesture, the change and the end of the gesture on parameter 4. One flat list keeps the order
    // across parameters, which separate counters would lose.
    struct Recorder : juce::AudioProcessorListener
    {
        DualCompProcessor& p;
        std::vector<std::string> events;
        int presetSeenFirst = -1;

        explicit Recorder (DualCompProcessor& processor) : p (processor) {}
        void note (char kind, int index)
        {
            // On the first event the processor is asked which preset it reports, to catch a
            // listener being called before the index is updated.
            if (events.empty())
                presetSeenFirst = p.getCurrentPresetIndex();
            events.push_back (kind + std::to_string (index));
        }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { note ('=', index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { note ('<', index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { note ('>', index); }
    };

    DualCompProcessor p;
    Recorder recorder (p);
    p.addListener (&recorder);
    p.loadFactoryPreset (5);
    p.removeListener (&recorder);

    std::vector<std::string> expected;
    int routingIndex = -1;
    const auto& parameters = p.getParameters();
    // A full triple is expected for each preset-dependent parameter, including those that already
    // hold the right value in this new processor. The independent ones must produce no event at
    // all.
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto id = ranged (parameters[i]).getParameterID();
        if (id == "ROUTING_STATE")
            routingIndex = i;
        if (! isIndependent (id))
            for (char kind : { '<', '=', '>' })
                expected.push_back (kind + std::to_string (i));
    }
    // The order comes last whatever the index of ROUTING_STATE is, so it is left out of the loop
    // above and added here.
    for (char kind : { '<', '=', '>' })
        expected.push_back (kind + std::to_string (routingIndex));

    EXPECT_EQ (recorder.events, expected);
    EXPECT_EQ (recorder.presetSeenFirst, 5); // the index is stored before the first change
}

TEST (FactoryPresetLoad, ANewOrderFromAPresetDipsTheAudio)
{
    DualCompProcessor p;
    EngineProbe probe { p };
    test::prepare (p, 48000.0, 256);
    const auto tone = test::dual (test::sine (1000.0, 48000.0, 2560, 0.25));
    // Ten blocks of tone under the initial order, so the engine is already running when preset 5
    // asks for order 27 instead of 13.
    test::process (p, tone, 256);
    p.loadFactoryPreset (5);

    bool dipSeen = false;
    // The flag describes a single block, so it is collected across the run. The extra read after
    // the call takes in the last block, in case the callback runs ahead of its block.
    test::process (p, tone, 256, nullptr, [&] (int) { dipSeen = dipSeen || probe.blockHadRoutingDip(); });
    EXPECT_TRUE (dipSeen || probe.blockHadRoutingDip());
    EXPECT_EQ (probe.routing().routingIndex, 27);
}
