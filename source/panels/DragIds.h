#pragma once

// The drag descriptions of the five rack modules; the rack accepts exactly these.
namespace dragid
{
inline constexpr const char* sat = "SAT_PANEL";
inline constexpr const char* fet = "FET_PANEL";
inline constexpr const char* opto = "OPTO_PANEL";
inline constexpr const char* preWidth = "PRE_WIDTH_PANEL";
inline constexpr const char* postWidth = "POST_WIDTH_PANEL";
} // namespace dragid
