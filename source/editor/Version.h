#pragma once

// The version the rack prints on its LCD and information page, and the build it came from.
namespace halcyra
{
#ifdef JucePlugin_VersionString
inline constexpr const char* kVersion = JucePlugin_VersionString;
#else
inline constexpr const char* kVersion = "1.0.1";
#endif

#ifdef HALCYRA_BUILD_TAG
inline constexpr const char* kBuildTag = HALCYRA_BUILD_TAG;
#else
inline constexpr const char* kBuildTag = "nogit";
#endif
} // namespace halcyra
