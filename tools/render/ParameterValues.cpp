/*
 * Turns an ID and a typed value into a parameter pointer plus a 0 to 1 value, and later sends that
 * pair to the parameter. resolveChange finds the parameter, reads the text by the parameter's kind
 * and fills a ParameterChange. applyChange is a separate step, so a caller can check a whole list
 * of assignments before one of them alters the processor. The distance and ID helpers serve the
 * error path, where an unknown ID is answered with the closest known one. A ParameterChange points
 * into the processor that resolved it and must not outlive it.
 */
#include "ParameterValues.h"

#include "NumberText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace render
{
namespace
{

std::string rangeText (float start, float end) { return shortestText (start) + " to " + shortestText (end); }

// Choice lists short enough to quote in one line are quoted.
constexpr int kMaxChoicesQuoted = 10;

// The text is tried as a choice's own name before it is read as a number, so a choice whose name
// is a number is found by that name and not by position. plain is written only on success.
juce::Result resolveChoice (juce::AudioParameterChoice& choice, const std::string& id, const std::string& text,
                            float& plain)
{
    const auto& choices = choice.choices;
    const int index = choices.indexOf (juce::String (text), false);
    if (index >= 0)
    {
        plain = (float) index;
        return juce::Result::ok();
    }

    double number = 0.0;
    const int last = choices.size() - 1;
    if (parseFiniteNumber (text, number))
    {
        // 2.5 differs from its floor of 2 and is refused rather than rounded to a neighbouring
        // choice.
        if (number != std::floor (number))
            return juce::Result::fail (id + " takes a whole choice index, not '" + text + "'");
        if (number < 0.0 || number > (double) last)
            return juce::Result::fail (id + ": choice index " + text + " is outside its range 0 to "
                                       + std::to_string (last));
        plain = (float) number;
        return juce::Result::ok();
    }

    std::string listed;
    if (choices.size() <= kMaxChoicesQuoted)
    {
        for (const auto& c : choices)
            listed += (listed.empty() ? "" : ", ") + ("\"" + c.toStdString() + "\"");
        listed = "one of " + listed;
    }
    else
    {
        listed = "one of its " + std::to_string (choices.size()) + " choice texts (see --info)";
    }
    return juce::Result::fail (id + ": '" + text + "' is neither a choice index 0 to " + std::to_string (last)
                               + " nor " + listed);
}
} // namespace

int editDistance (const std::string& a, const std::string& b)
{
    // Two rows are enough, since a cell needs only its left, upper and upper-left neighbours.
    // previous starts as the cost of building each prefix of b from nothing: 0, 1, 2 and so on.
    std::vector<int> previous (b.size() + 1), current (b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = (int) j;

    for (size_t i = 1; i <= a.size(); ++i)
    {
        current[0] = (int) i;
        for (size_t j = 1; j <= b.size(); ++j)
        {
            // toupper is undefined for negative values other than EOF, which bytes above 127 would
            // become where char is signed.
            const bool same = std::toupper ((unsigned char) a[i - 1]) == std::toupper ((unsigned char) b[j - 1]);
            // The three costs are a deletion, an insertion and a substitution, the last one free
            // when the letters match. "gain" to "Gin" costs 1: only the a is deleted.
            current[j] = std::min ({ previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1) });
        }
        std::swap (previous, current);
    }
    // The last swap left the finished row in previous. With an empty a the loop never runs and the
    // answer is b's length.
    return previous[b.size()];
}

std::string nearestId (const std::string& wanted, const std::vector<std::string>& candidates)
{
    std::string best;
    int bestDistance = 0;
    for (const auto& candidate : candidates)
    {
        const int d = editDistance (wanted, candidate);
        if (best.empty() || d < bestDistance)
        {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<std::string> parameterIds (juce::AudioProcessor& processor)
{
    std::vector<std::string> ids;
    for (auto* p : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            ids.push_back (withId->getParameterID().toStdString());
    return ids;
}

juce::Result resolveChange (juce::AudioProcessor& processor, const Assignment& assignment, ParameterChange& out)
{
    const auto& id = assignment.id;
    const auto& text = assignment.value;

    juce::RangedAudioParameter* parameter = nullptr;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID().toStdString() == id)
                parameter = ranged;

    if (parameter == nullptr)
        return juce::Result::fail ("unknown parameter ID '" + id + "' (did you mean "
                                   + nearestId (id, parameterIds (processor)) + "?)");

    float plain = 0.0f;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        if (auto r = resolveChoice (*choice, id, text, plain); r.failed())
            return r;
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
    {
        // The text itself is compared, so "1.0" and "true" are refused too.
        if (text != "0" && text != "1")
            return juce::Result::fail (id + " is a switch: give 0 or 1, not '" + text + "'");
        plain = text == "1" ? 1.0f : 0.0f;
    }
    else
    {
        double number = 0.0;
        if (! parseFiniteNumber (text, number))
            return juce::Result::fail (id + " takes a number in its own units, not '" + text + "'");

        const auto& range = parameter->getNormalisableRange();
        // The limits are floats, so a typed limit can land a hair outside its stored form. A
        // millionth of the span is let through: for -60 to 0 that is 0.00006, so 0.00005 passes
        // and 0.001 fails.
        const double slack = 1.0e-6 * (double) (range.end - range.start);
        if (number < (double) range.start - slack || number > (double) range.end + slack)
            return juce::Result::fail (id + ": " + text + " is outside its range "
                                       + rangeText (range.start, range.end));
        plain = (float) number;
    }

    // out is filled only once every check has passed, so a failed call leaves it as it was.
    out.parameter = parameter;
    out.normalised = juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (plain));
    return juce::Result::ok();
}

void applyChange (const ParameterChange& change)
{
    change.parameter->beginChangeGesture();
    change.parameter->setValueNotifyingHost (change.normalised);
    change.parameter->endChangeGesture();
}
} // namespace render
