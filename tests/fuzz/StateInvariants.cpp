/*
 * Feeds arbitrary bytes to the processor as a saved state and checks that what results is still a
 * valid state. Each input is restored, read back as raw parameter values plus the preset index,
 * and tested against the ranges. Values not met before also go through a save and restore round
 * trip, whose result is remembered to keep long runs fast. A passing check ends by returning the
 * processor to its start state, so that inputs do not build on each other.
 */
#include "fuzz/StateInvariants.h"

#include <cmath>
#include <cstring>

#include "processor/PluginProcessor.h"

namespace test
{
namespace
{
constexpr int kNumPresets = 10;
constexpr size_t kMaxVerifiedPerParameter = 1u << 16; // bounds the memory of a long run

// Compares floats by their bits, so that 0 and -0 count as different and a NaN equals itself.
uint32_t bitsOf (float value)
{
    uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}
} // namespace

bool StateInvariants::Values::operator== (const Values& other) const
{
    // The sizes are compared before the bytes, which keeps memcmp inside both vectors.
    return preset == other.preset && raw.size() == other.raw.size()
           && std::memcmp (raw.data(), other.raw.data(), raw.size() * sizeof (float)) == 0;
}

// Parameters are listed first, because read() sizes its result by that list. The start state is
// kept both as a blob and as values, for the two ways back in returnToStart().
StateInvariants::StateInvariants (DualCompProcessor& p) : processor (p)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        jassert (ranged != nullptr);
        parameters.push_back ({ ranged, processor.parameters.getRawParameterValue (ranged->getParameterID()),
                                ranged->getValue() });
    }
    verifiedRaw.resize (parameters.size());
    processor.getStateInformation (startBlob);
    read (start);
}

void StateInvariants::read (Values& into) const
{
    into.raw.resize (parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
        into.raw[i] = parameters[i].raw->load();
    into.preset = processor.getCurrentPresetIndex();
}

std::string StateInvariants::outOfRange (const Values& values) const
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& range = parameters[i].parameter->getNormalisableRange();
        const float value = values.raw[i];
        // The finite test is needed for NaN, which compares false against both bounds and would
        // otherwise pass.
        if (! std::isfinite (value) || value < range.start || value > range.end)
            return parameters[i].parameter->getParameterID().toStdString() + " out of range: " + std::to_string (value);
    }
    if (values.preset < 0 || values.preset >= kNumPresets)
        return "preset index out of range: " + std::to_string (values.preset);
    return {};
}

// Checks the values first and then the bytes of a second save, since a state can keep its values
// and still be written differently.
std::string StateInvariants::roundTrip (const Values& restored)
{
    processor.getStateInformation (first);
    processor.setStateInformation (first.getData(), (int) first.getSize());
    read (again);
    if (! (again == restored))
        return "restoring a saved state changed a value";
    processor.getStateInformation (second);
    if (first != second)
        return "a save/restore round trip changed the state";
    return {};
}

// Looks at each value on its own, not at the combination: a new mix of values that were all seen
// before skips the round trip.
bool StateInvariants::isVerified (const Values& values) const
{
    if (verifiedPresets.count (values.preset) == 0)
        return false;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (verifiedRaw[i].count (bitsOf (values.raw[i])) == 0)
            return false;
    return true;
}

void StateInvariants::markVerified (const Values& values)
{
    verifiedPresets.insert (values.preset);
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        // Forgetting the values costs only repeated round trips, never a wrong result.
        if (verifiedRaw[i].size() >= kMaxVerifiedPerParameter)
            verifiedRaw[i].clear();
        verifiedRaw[i].insert (bitsOf (values.raw[i]));
    }
}

// Setting back only what changed is much cheaper than a restore, which looks up every
// parameter's element in the tree; the preset index has no setter, so a changed one
// takes the whole start state back.
void StateInvariants::returnToStart()
{
    if (now == start)
        return;
    if (now.preset == start.preset)
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            if (bitsOf (now.raw[i]) != bitsOf (start.raw[i]))
                parameters[i].parameter->setValueNotifyingHost (parameters[i].startNormalised);
        // Read again because setting a normalised value need not give back the same raw bits. If
        // any differ, the full restore below takes over.
        read (now);
        if (now == start)
            return;
    }
    processor.setStateInformation (startBlob.getData(), (int) startBlob.getSize());
}

// Returns an empty string when all is well, otherwise the first problem found. In that case it
// leaves early and the processor is not taken back to the start.
std::string StateInvariants::check (const uint8_t* data, size_t size)
{
    processor.setStateInformation (data, (int) size);
    read (now);
    if (auto problem = outOfRange (now); ! problem.empty())
        return problem;

    if (! isVerified (now))
    {
        if (auto problem = roundTrip (now); ! problem.empty())
            return problem;
        markVerified (now);
    }

    returnToStart();
    return {};
}
} // namespace test
