#include "processor/state/RestoredState.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <unordered_map>

namespace state
{
namespace
{
// Far beyond any double's range; the framework's reader sums exponent digits in an int,
// which overflows on ten of them.
constexpr int kMaxExponentDigits = 4;

bool hasHugeExponent (const juce::String& text)
{
    const auto e = text.indexOfAnyOf ("eE");
    if (e < 0)
        return false;
    auto p = text.getCharPointer() + e + 1;
    if (*p == '+' || *p == '-')
        ++p;
    while (*p == '0')
        ++p;
    int digits = 0;
    for (; p.isDigit(); ++p)
        if (++digits > kMaxExponentDigits)
            return true;
    return false;
}
} // namespace

std::optional<double> parseNumber (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (p.isEmpty() || hasHugeExponent (text))
        return std::nullopt;

    const auto start = p;
    const double value = juce::CharacterFunctions::readDoubleValue (p);
    if (p == start)
        return std::nullopt; // the reader consumed nothing: not a number

    if (! p.findEndOfWhitespace().isEmpty())
        return std::nullopt;

    // The reader returns 0 for a bare sign or a lone point without consuming digits;
    // insist on at least one digit unless it read an infinity or a NaN.
    if (std::isfinite (value) && ! juce::String (start, p).containsAnyOf ("0123456789"))
        return std::nullopt;

    return value;
}

std::optional<float> restoredValue (const juce::String& text, const juce::NormalisableRange<float>& range)
{
    const auto number = parseNumber (text);
    if (! number.has_value() || std::isnan (*number))
        return std::nullopt;

    return (float) juce::jlimit ((double) range.start, (double) range.end, *number);
}

int restoredPresetIndex (const juce::XmlElement& document, int numPresets)
{
    const auto number = parseNumber (document.getStringAttribute (kPresetAttribute));
    if (! number.has_value() || std::isnan (*number))
        return 0;

    return (int) juce::jlimit (0.0, (double) (numPresets - 1), std::trunc (*number));
}

namespace
{
// The parameters in the order of the live tree's children, so that a restored state saves
// the same bytes as the one it came from; any parameter missing there follows in host order.
std::vector<juce::RangedAudioParameter*> inTreeOrder (const juce::AudioProcessorValueTreeState& parameters)
{
    std::vector<juce::RangedAudioParameter*> ordered;
    const auto add = [&ordered] (juce::RangedAudioParameter* p)
    {
        if (p != nullptr && std::find (ordered.begin(), ordered.end(), p) == ordered.end())
            ordered.push_back (p);
    };

    for (const auto& child : parameters.state)
        add (parameters.getParameter (child.getProperty (kIdAttribute).toString()));
    for (auto* parameter : parameters.processor.getParameters())
        add (dynamic_cast<juce::RangedAudioParameter*> (parameter));
    return ordered;
}
} // namespace

juce::ValueTree restoredTree (const juce::XmlElement& document, const juce::AudioProcessorValueTreeState& parameters)
{
    // The last PARAM element of each ID decides, as the framework's own reading would.
    std::unordered_map<juce::String, const juce::XmlElement*> lastElementOf;
    for (const auto* child : document.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (kParamTag) && child->hasAttribute (kIdAttribute))
            lastElementOf[child->getStringAttribute (kIdAttribute)] = child;

    juce::ValueTree tree (parameters.state.getType());
    for (auto* ranged : inTreeOrder (parameters))
    {
        // The tree's own plain value, so that a parameter left alone is not even touched.
        const auto& range = ranged->getNormalisableRange();
        const auto* current = parameters.getRawParameterValue (ranged->getParameterID());
        float value = current != nullptr ? current->load() : range.convertFrom0to1 (ranged->getValue());

        const auto found = lastElementOf.find (ranged->getParameterID());
        if (found != lastElementOf.end())
            if (const auto restored = restoredValue (found->second->getStringAttribute (kValueAttribute), range))
                value = *restored;

        juce::ValueTree child (kParamTag);
        child.setProperty (kIdAttribute, ranged->getParameterID(), nullptr);
        child.setProperty (kValueAttribute, value, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}
} // namespace state
