/*
 * Holds the factory presets as constant tables and answers lookups in them. Each preset pairs a
 * stage order with a list of parameter values; a parameter missing from the list stays at its
 * default, which findValue reports as null. IDs are plain strings and must match those in ParamID
 * exactly, because a misspelt one would simply not be found.
 */
#include "presets/FactoryPresets.h"

#include <cstring>

namespace presets
{
namespace
{
// Against the stage list in prepareToPlay this reads saturation, pre-width, FET, post-width, opto.
constexpr std::array<int, 5> kDefaultOrder { 0, 3, 1, 4, 2 };

// FET_BYPASS defaults to on, so a preset that uses the FET has to list it as 0. Ratio 4 is the
// fifth choice, "All".
constexpr PresetValue kDrumSmash[] {
    { "FET_BYPASS", 0 }, { "FET_RATIO", 4 }, { "FET_ATTACK", 7 }, { "FET_RELEASE", 6 }, { "FET_INPUT", 12 },
    { "FET_OUTPUT", 10 }, { "FET_SC_HPF", 60 }, { "MIX", 30 }, { "OUTPUT", -3.6f },
};

constexpr PresetValue kRoomPump[] {
    { "FET_BYPASS", 0 }, { "FET_RATIO", 1 }, { "FET_ATTACK", 6 }, { "FET_RELEASE", 5 }, { "FET_INPUT", 10 },
    { "FET_OUTPUT", 6 }, { "FET_SC_HPF", 80 }, { "OPTO_PEAK", 40 }, { "OPTO_GAIN", 2 }, { "OUTPUT", -2 },
    { "LIMIT_ON", 1 }, { "LIMIT_CEIL", -1 },
};

// Stereo mode 3 is "Side", so the FET works on the side signal and the mid passes through it.
constexpr PresetValue kMidPunchSideCrush[] {
    { "FET_BYPASS", 0 }, { "FET_STEREO", 3 }, { "FET_RATIO", 4 }, { "FET_ATTACK", 7 }, { "FET_RELEASE", 6 },
    { "FET_INPUT", 14 }, { "FET_OUTPUT", 4 }, { "POST_WIDTH_HPF", 120 }, { "OUTPUT", -1.5f }, { "LIMIT_ON", 1 },
    { "LIMIT_CEIL", -1 },
};

constexpr PresetValue kCrunchFirst[] {
    { "SAT_BYPASS", 0 }, { "SAT_TYPE", 0 }, { "DRIVE", 45 }, { "FET_BYPASS", 0 }, { "FET_RATIO", 1 },
    { "FET_ATTACK", 4 }, { "FET_RELEASE", 5 }, { "FET_INPUT", 8 }, { "FET_OUTPUT", 4 }, { "OUTPUT", -3.5f },
    { "LIMIT_ON", 1 }, { "LIMIT_CEIL", -1 },
};

constexpr PresetValue kSnareCrack[] {
    { "FET_BYPASS", 0 }, { "FET_RATIO", 0 }, { "FET_ATTACK", 6 }, { "FET_RELEASE", 6 }, { "FET_INPUT", 8 },
    { "FET_OUTPUT", 3 }, { "SAT_BYPASS", 0 }, { "SAT_TYPE", 1 }, { "DRIVE", 30 }, { "ZAP_PUSH", 50 },
    { "OUTPUT", -3.3f }, { "LIMIT_ON", 1 }, { "LIMIT_CEIL", -1 },
};

constexpr PresetValue kTrashBus[] {
    { "SAT_BYPASS", 0 }, { "SAT_TYPE", 1 }, { "DRIVE", 80 }, { "FET_BYPASS", 0 }, { "FET_RATIO", 3 },
    { "FET_ATTACK", 7 }, { "FET_RELEASE", 7 }, { "FET_INPUT", 10 }, { "FET_OUTPUT", 8 }, { "ZAP_GLUE", 40 },
    { "ZAP_PUSH", 50 }, { "MIX", 50 }, { "LIMIT_ON", 1 }, { "LIMIT_CEIL", -6 }, { "OUTPUT", -4.4f },
};

constexpr PresetValue kVocal76To2A[] {
    { "SAT_BYPASS", 0 }, { "SAT_TYPE", 1 }, { "DRIVE", 25 }, { "FET_BYPASS", 0 }, { "FET_RATIO", 0 },
    { "FET_ATTACK", 5 }, { "FET_RELEASE", 5 }, { "FET_INPUT", 6 }, { "FET_OUTPUT", 2 }, { "FET_SC_HPF", 100 },
    { "OPTO_PEAK", 40 }, { "OPTO_GAIN", 3 }, { "SC_HPF", 100 }, { "OUTPUT", -2.6f }, { "LIMIT_ON", 1 },
    { "LIMIT_CEIL", -1 },
};

constexpr PresetValue kBassWeight[] {
    { "SAT_BYPASS", 0 }, { "SAT_TYPE", 0 }, { "DRIVE", 35 }, { "OPTO_PEAK", 45 }, { "OPTO_GAIN", 3 },
    { "PRE_WIDTH_HPF", 100 }, { "POST_WIDTH_HPF", 100 }, { "OUTPUT", 2 }, { "LIMIT_ON", 1 }, { "LIMIT_CEIL", -1 },
};

constexpr PresetValue kGentleWidth[] {
    { "OPTO_BYPASS", 1 }, { "FINAL_WIDTH", 10 }, { "POST_WIDTH_HPF", 120 },
};

// Takes N from the table itself, so numValues follows when entries are added or removed.
template <size_t N>
constexpr FactoryPreset preset (const char* name, std::array<int, 5> order, const PresetValue (&values)[N])
{
    return { name, order, values, (int) N };
}
} // namespace

// Init lists nothing, so it gives a null table with count 0 directly; a zero-length array could
// not be passed to preset(). An entry's position here is its preset index.
const std::array<FactoryPreset, kNumFactoryPresets> factory {
    FactoryPreset { "Init / Clean", kDefaultOrder, nullptr, 0 },
    preset ("Drum Smash 30%", kDefaultOrder, kDrumSmash),
    preset ("Room Pump", kDefaultOrder, kRoomPump),
    preset ("Mid Punch / Side Crush", kDefaultOrder, kMidPunchSideCrush),
    preset ("Crunch First", kDefaultOrder, kCrunchFirst),
    preset ("Snare Crack", { 1, 0, 3, 4, 2 }, kSnareCrack),
    preset ("Trash Bus", kDefaultOrder, kTrashBus),
    preset ("Vocal 76 > 2A", kDefaultOrder, kVocal76To2A),
    preset ("Bass Weight", kDefaultOrder, kBassWeight),
    preset ("Gentle Width", kDefaultOrder, kGentleWidth),
};

bool isPresetIndependent (const char* id)
{
    if (id == nullptr)
        return false;
    // ROUTING_STATE is here because a preset carries its stage order in FactoryPreset::order, not
    // as a listed value.
    static constexpr const char* independent[] {
        "OS_RENDER", "FET_SC_EXT", "OPTO_SC_EXT", "FET_SC_LISTEN",
        "SC_LISTEN", "PRE_WIDTH_SC_LISTEN", "POST_WIDTH_SC_LISTEN", "ROUTING_STATE",
    };
    // Compares the characters, since equal IDs may come from different pointers.
    for (const char* candidate : independent)
        if (std::strcmp (id, candidate) == 0)
            return true;
    return false;
}

const PresetValue* findValue (const FactoryPreset& preset, const char* id)
{
    if (id == nullptr)
        return nullptr;
    // Searches from the end, so a later duplicate wins. With a count of 0 the first decrement
    // gives -1 and the null table is not read.
    for (int i = preset.numValues; --i >= 0;)
        if (std::strcmp (preset.values[i].id, id) == 0)
            return &preset.values[i];
    return nullptr;
}
} // namespace presets
