/*
 * Builds the benchmark's scenarios by joining small lists of parameter settings. The single-stage
 * scenarios start from a list that switches everything off and append the stage's own settings, so
 * the later entry for an ID is the one meant to hold. The lists are plain text here; the caller
 * resolves them against a processor and must apply them in order.
 */
#include "BenchScenarios.h"

namespace render
{
namespace
{
using Settings = std::vector<Assignment>;

// Takes a by value, so the shared constant lists stay unchanged. Duplicates are kept: "sat" holds
// SAT_BYPASS first as 1 and later as 0.
Settings joined (Settings a, const Settings& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Every stage and section out, so a scenario can put exactly one back in.
const Settings kEverythingOff {
    { "SAT_BYPASS", "1" }, { "FET_BYPASS", "1" }, { "OPTO_BYPASS", "1" }, { "PRE_WIDTH_BYPASS", "1" },
    { "POST_WIDTH_BYPASS", "1" }, { "ZAP_ON", "0" }, { "VOL_MATCH", "0" }, { "LIMIT_ON", "0" },
};

// Each stage in with settings that make it work, not idle.
const Settings kSaturation { { "SAT_BYPASS", "0" }, { "DRIVE", "50" } };
const Settings kFet { { "FET_BYPASS", "0" }, { "FET_INPUT", "12" }, { "FET_RATIO", "1" }, { "FET_OUTPUT", "4" } };
const Settings kOpto { { "OPTO_BYPASS", "0" }, { "OPTO_PEAK", "50" }, { "OPTO_GAIN", "3" } };
const Settings kPreWidth { { "PRE_WIDTH_BYPASS", "0" }, { "WIDTH", "40" }, { "PRE_WIDTH_HPF", "120" } };
const Settings kPostWidth { { "POST_WIDTH_BYPASS", "0" }, { "FINAL_WIDTH", "-30" }, { "POST_WIDTH_HPF", "150" } };
const Settings kZap { { "ZAP_ON", "1" }, { "ZAP_GLUE", "50" }, { "ZAP_SMEAR", "50" }, { "ZAP_PUSH", "50" } };
const Settings kLimiter { { "LIMIT_ON", "1" }, { "LIMIT_CEIL", "-6" } };
const Settings kOutputSection { { "VOL_MATCH", "1" }, { "MIX", "80" } };

// Needs no switch-off list, because each stage's list turns that stage on explicitly. The argument
// is the text value for OS_RENDER, "0" for all-2x and "1" for all-4x.
Settings allStages (const char* fourTimes)
{
    auto s = joined (joined (joined (kSaturation, kFet), joined (kOpto, kPreWidth)), joined (kPostWidth, kZap));
    s = joined (joined (s, kLimiter), kOutputSection);
    s.push_back ({ "OS_RENDER", fourTimes });
    return s;
}
} // namespace

std::vector<BenchScenario> benchScenarios (const std::vector<Assignment>& extra)
{
    std::vector<BenchScenario> scenarios {
        { "default", {} },
        { "all-2x", allStages ("0") },
        { "all-4x", allStages ("1") },
        { "sat", joined (kEverythingOff, kSaturation) },
        { "fet", joined (kEverythingOff, kFet) },
        { "opto", joined (kEverythingOff, kOpto) },
        { "width", joined (joined (kEverythingOff, kPreWidth), kPostWidth) },
        { "zap", joined (kEverythingOff, kZap) },
        { "limiter", joined (kEverythingOff, kLimiter) },
    };
    // The user's settings go into this scenario alone, leaving the built-in ones comparable
    // between runs.
    if (! extra.empty())
        scenarios.push_back ({ "custom", extra });
    return scenarios;
}
} // namespace render
