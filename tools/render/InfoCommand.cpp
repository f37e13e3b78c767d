/*
 * Describes a newly built processor as JSON on standard output. runInfo prepares it at the chosen
 * rate, turns each ranged parameter into an object through describeParameter, and nests those
 * objects in the final one. The values are the processor's defaults, since no preset, state or
 * setting is applied.
 */
#include "InfoCommand.h"

#include <cstdio>
#include <memory>

#include "JsonText.h"
#include "processor/PluginProcessor.h"

namespace render
{
namespace
{
constexpr int kInfoBlockSize = 512;

// Each member's second half is already JSON text, which is why strings go through json::string and
// integers through to_string.
std::string describeParameter (juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    // getDefaultValue is normalised to 0..1, so it is converted to the units of min and max. On a
    // linear range of 0 to 100, a default of 0.5 is reported as 50.
    const float defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter);
    // Anything that is neither a choice nor a bool is reported as "float".
    const bool isBool = dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr;

    std::vector<std::pair<std::string, std::string>> members {
        { "id", json::string (parameter.getParameterID().toStdString()) },
        { "name", json::string (parameter.getName (1024).toStdString()) },
        { "type", json::string (choice != nullptr ? "choice" : isBool ? "bool" : "float") },
        { "min", json::number (range.start) },
        { "max", json::number (range.end) },
        { "step", json::number (range.interval) },
        { "skew", json::number (range.skew) },
        { "default", json::number (defaultValue) },
        { "versionHint", std::to_string (parameter.getVersionHint()) },
    };
    // Added for choice parameters only; a text's position in the array is its index.
    if (choice != nullptr)
    {
        std::vector<std::string> texts;
        for (const auto& text : choice->choices)
            texts.push_back (json::string (text.toStdString()));
        members.emplace_back ("choices", json::array (texts));
    }
    return json::object (members);
}
} // namespace

juce::Result runInfo (const Options& options)
{
    auto processor = std::make_unique<DualCompProcessor>();
    // Comes before the latency is read, so that the figure belongs to the requested rate.
    processor->prepareToPlay (options.rate, kInfoBlockSize);

    std::vector<std::string> parameters;
    // The list holds base-class pointers; a parameter without a range is left out.
    for (auto* p : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            parameters.push_back (describeParameter (*ranged));

    const auto text = json::object ({
        { "name", json::string (processor->getName().toStdString()) },
        { "version", json::string (JucePlugin_VersionString) },
        { "sampleRate", json::number (options.rate) },
        { "latencySamples", std::to_string (processor->getLatencySamples()) },
        { "parameters", json::array (parameters) },
    });
    std::printf ("%s\n", text.c_str());
    return juce::Result::ok();
}
} // namespace render
