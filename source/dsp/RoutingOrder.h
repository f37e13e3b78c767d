/*
 * Maps each order of the five stages to one index from 0 to 119 and back, so a single number can
 * stand for a whole order. A raw parameter value is first reduced to a valid index; decoding that
 * index gives the order, which the text form joins from short stage names.
 */
#pragma once

#include <array>
#include <cmath>

#include <juce_core/juce_core.h>

// The five reorderable stages, numbered the same way by the engine, the presets and the rack.
enum StageId
{
    kSaturationStage = 0,
    kFetStage = 1,
    kOptoStage = 2,
    kPreWidthStage = 3,
    kPostWidthStage = 4,
    kNumStages = 5
};

namespace dsp
{
using StageOrder = std::array<int, kNumStages>;

inline constexpr int kNumRoutingOrders = 120;
// Decodes to 0, 3, 1, 4, 2, that is Sat>PreW>FET>PostW>Opto.
inline constexpr int kDefaultRoutingIndex = 13;

inline const char* stageShortName (int stage) noexcept
{
    static constexpr const char* names[kNumStages] { "Sat", "FET", "Opto", "PreW", "PostW" };
    return stage >= 0 && stage < kNumStages ? names[stage] : "";
}

// An order's rank among the 120 permutations in lexicographic order.
inline int encodeRouting (const StageOrder& order) noexcept
{
    // Factorials 4! to 1!; the last place has no choice left and adds nothing. For 0, 3, 1, 4, 2:
    // 2 · 6 + 1 · 1 = 13.
    static constexpr int weights[4] { 24, 6, 2, 1 };
    int index = 0;
    for (int k = 0; k < 4; ++k)
    {
        int smallerLater = 0;
        for (int j = k + 1; j < kNumStages; ++j)
            if (order[(size_t) j] < order[(size_t) k])
                ++smallerLater;
        index += weights[k] * smallerLater;
    }
    return index;
}

inline StageOrder decodeRouting (int index) noexcept
{
    // Keeps every pick below inside the remaining list.
    index = std::clamp (index, 0, kNumRoutingOrders - 1);
    int remaining[kNumStages] { 0, 1, 2, 3, 4 };
    int left = kNumStages;
    StageOrder order {};
    int divisor = 24;
    for (int k = 0; k < kNumStages; ++k)
    {
        const int pick = divisor > 0 ? index / divisor : 0;
        if (divisor > 0)
            index %= divisor;
        order[(size_t) k] = remaining[pick];
        // Closing the gap keeps the unused stages ascending, which the lexicographic rank depends
        // on.
        for (int j = pick; j < left - 1; ++j)
            remaining[j] = remaining[j + 1];
        --left;
        divisor = left > 1 ? divisor / left : 0;
    }
    return order;
}

// The raw value of the routing parameter: nearest index (ties to even), clamped.
inline int routingIndexFromRaw (float raw) noexcept
{
    // NaN compares false and so gives 0, like minus infinity.
    if (! std::isfinite (raw))
        return raw > 0.0f ? kNumRoutingOrders - 1 : 0;
    // Clamped before the cast, since converting an out-of-range float to int is undefined.
    const float rounded = std::nearbyint (std::clamp (raw, -1.0f, (float) kNumRoutingOrders));
    return std::clamp ((int) rounded, 0, kNumRoutingOrders - 1);
}

inline juce::String routingChoiceText (int index)
{
    const auto order = decodeRouting (index);
    juce::StringArray names;
    for (int stage : order)
        names.add (stageShortName (stage));
    return names.joinIntoString (">");
}
} // namespace dsp
