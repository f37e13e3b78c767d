/*
 * Names each parameter ID once, so the layout, the panels and the processor refer to the same
 * string. The strings are the keys under which the parameter tree stores values, so changing one
 * would cut saved sessions off from that parameter. The constants can be looked up in any order;
 * the host's order comes from the order of the add calls in createParameterLayout.
 */
#pragma once

// Parameter identifiers, in the host's parameter order.
namespace ParamID
{
inline constexpr const char* INPUT = "INPUT";
inline constexpr const char* DRIVE = "DRIVE";
inline constexpr const char* SAT_TYPE = "SAT_TYPE";
inline constexpr const char* FET_INPUT = "FET_INPUT";
inline constexpr const char* FET_ATTACK = "FET_ATTACK";
inline constexpr const char* FET_RELEASE = "FET_RELEASE";
inline constexpr const char* FET_RATIO = "FET_RATIO";
inline constexpr const char* FET_OUTPUT = "FET_OUTPUT";
inline constexpr const char* FET_BYPASS = "FET_BYPASS";
inline constexpr const char* FET_SC_HPF = "FET_SC_HPF";
inline constexpr const char* FET_SC_LISTEN = "FET_SC_LISTEN";
inline constexpr const char* OPTO_PEAK = "OPTO_PEAK";
inline constexpr const char* OPTO_GAIN = "OPTO_GAIN";
// This and SC_LISTEN are the opto compressor's; the FET has its own prefixed pair.
inline constexpr const char* SC_HPF = "SC_HPF";
inline constexpr const char* OPTO_MODE = "OPTO_MODE";
inline constexpr const char* OPTO_BYPASS = "OPTO_BYPASS";
inline constexpr const char* SC_LISTEN = "SC_LISTEN";
inline constexpr const char* ZAP_GLUE = "ZAP_GLUE";
inline constexpr const char* ZAP_SMEAR = "ZAP_SMEAR";
inline constexpr const char* ZAP_PUSH = "ZAP_PUSH";
inline constexpr const char* ZAP_ON = "ZAP_ON";
// The pre-width stage reads WIDTH and the post-width stage reads FINAL_WIDTH, while their other
// parameters carry PRE_WIDTH and POST_WIDTH prefixes.
inline constexpr const char* WIDTH = "WIDTH";
inline constexpr const char* FINAL_WIDTH = "FINAL_WIDTH";
inline constexpr const char* PRE_WIDTH_HPF = "PRE_WIDTH_HPF";
inline constexpr const char* POST_WIDTH_HPF = "POST_WIDTH_HPF";
inline constexpr const char* SAT_BYPASS = "SAT_BYPASS";
inline constexpr const char* PRE_WIDTH_BYPASS = "PRE_WIDTH_BYPASS";
inline constexpr const char* POST_WIDTH_BYPASS = "POST_WIDTH_BYPASS";
inline constexpr const char* PRE_WIDTH_SC_LISTEN = "PRE_WIDTH_SC_LISTEN";
inline constexpr const char* POST_WIDTH_SC_LISTEN = "POST_WIDTH_SC_LISTEN";
inline constexpr const char* VOL_MATCH = "VOL_MATCH";
inline constexpr const char* LIMIT_ON = "LIMIT_ON";
inline constexpr const char* LIMIT_CEIL = "LIMIT_CEIL";
inline constexpr const char* OS_RENDER = "OS_RENDER";
inline constexpr const char* MIX = "MIX";
inline constexpr const char* OUTPUT = "OUTPUT";
inline constexpr const char* ROUTING_STATE = "ROUTING_STATE";
inline constexpr const char* FET_SC_EXT = "FET_SC_EXT";
inline constexpr const char* FET_STEREO = "FET_STEREO";
inline constexpr const char* OPTO_SC_EXT = "OPTO_SC_EXT";
inline constexpr const char* OPTO_STEREO = "OPTO_STEREO";

// Kept by hand: it must equal the number of IDs above and of parameters added to the layout.
inline constexpr int kCount = 41;
} // namespace ParamID
