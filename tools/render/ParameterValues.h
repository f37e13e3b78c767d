#pragma once

#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "Options.h"

// Finding a parameter by ID and turning a typed value in its own units into the
// normalised value a host sends.
namespace render
{
struct ParameterChange
{
    juce::RangedAudioParameter* parameter = nullptr;
    float normalised = 0.0f;
};

// Levenshtein distance, ignoring letter case.
int editDistance (const std::string& a, const std::string& b);

// The candidate closest to wanted by edit distance (the first of equals); empty when
// there are no candidates.
std::string nearestId (const std::string& wanted, const std::vector<std::string>& candidates);

// Every parameter's ID in host order.
std::vector<std::string> parameterIds (juce::AudioProcessor& processor);

// Resolves ID=VALUE against the processor's parameters: an unknown ID names the nearest
// one, a value outside the range gives the range, a choice takes its index or exact text,
// a switch takes 0 or 1.
juce::Result resolveChange (juce::AudioProcessor& processor, const Assignment& assignment, ParameterChange& out);

// Sets the parameter as a host's automation does, inside a change gesture.
void applyChange (const ParameterChange& change);
} // namespace render
