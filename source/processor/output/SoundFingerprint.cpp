/*
 * Lists the parameters whose change should restart the volume match, then reduces their current
 * values to one number that OutputSection compares from block to block. The list is built once, so
 * the sum itself allocates nothing.
 */
#include "processor/output/OutputSection.h"

#include "processor/ParameterIds.h"

#include <algorithm>

void OutputSection::collectFingerprintSources (juce::AudioProcessorValueTreeState& tree)
{
    // Level, limiter and oversampling controls leave what was learnt alone.
    static constexpr const char* outputOnly[] {
        ParamID::OUTPUT, ParamID::VOL_MATCH, ParamID::LIMIT_ON, ParamID::LIMIT_CEIL, ParamID::OS_RENDER
    };

    // A repeated call rebuilds the list instead of doubling it.
    fingerprintSources.clear();
    for (auto* parameter : tree.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        // Parameters without an ID cannot be looked up in the tree.
        if (ranged == nullptr)
            continue;
        const auto id = ranged->getParameterID();
        const bool excluded = std::any_of (std::begin (outputOnly), std::end (outputOnly),
                                           [&id] (const char* other) { return id == other; });
        if (! excluded)
            fingerprintSources.push_back (tree.getRawParameterValue (id));
    }
}

double soundFingerprintOf (const std::vector<const std::atomic<float>*>& sources) noexcept
{
    constexpr double goldenRatio = 1.6180339887;
    double weight = 1.0;
    double sum = 0.0;
    for (const auto* source : sources)
    {
        sum += (double) source->load (std::memory_order_relaxed) * weight;
        const double next = weight * goldenRatio;
        // A product of 1200000 becomes 1.2 + 1 = 2.2, which keeps small parameter changes from
        // vanishing in a huge sum.
        weight = next > 1000000.0 ? next * 0.000001 + 1.0 : next;
    }
    return sum;
}
