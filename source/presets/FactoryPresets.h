#pragma once

#include <array>

namespace presets
{
struct PresetValue
{
    const char* id;
    float value; // in the parameter's own units; a choice's index, a switch 0 or 1
};

struct FactoryPreset
{
    const char* name;
    std::array<int, 5> order;         // stage indices, first processed first
    const PresetValue* values;        // parameters that differ from their defaults, in listed order
    int numValues;
};

inline constexpr int kNumFactoryPresets = 10;

// The ten presets compiled into Halcyra.
extern const std::array<FactoryPreset, kNumFactoryPresets> factory;

// Parameters that loading a preset never touches.
bool isPresetIndependent (const char* id);

// The value a preset lists for a parameter, or null when it leaves it at its default.
// Were an ID listed twice, the later entry would win.
const PresetValue* findValue (const FactoryPreset& preset, const char* id);
} // namespace presets
