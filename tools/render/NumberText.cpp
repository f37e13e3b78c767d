/*
 * Converts between numbers and text for the JSON writer and the option parser.
 */
#include "NumberText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace render
{
namespace
{
// Tries one more digit at a time until the text reads back as the same value. The limits passed
// in, 9 for float and 17 for double, are enough for any value to survive.
template <typename T>
std::string shortest (T value, int maxDigits)
{
    if (! std::isfinite (value))
        return "0";
    char text[40];
    if (value == std::floor (value) && std::abs (value) < (T) 1.0e15)
    {
        std::snprintf (text, sizeof (text), "%.0f", (double) value);
        // Negative zero prints as "-0" and is turned into "0".
        return text[0] == '-' && text[1] == '0' && text[2] == 0 ? "0" : text;
    }
    for (int digits = 1; digits < maxDigits; ++digits)
    {
        std::snprintf (text, sizeof (text), "%.*g", digits, (double) value);
        // Compared as T: "0.1" equals 0.1f only after the cast to float.
        if ((T) std::strtod (text, nullptr) == value)
            return text;
    }
    std::snprintf (text, sizeof (text), "%.*g", maxDigits, (double) value);
    return text;
}
} // namespace

std::string shortestText (float value) { return shortest (value, 9); }
std::string shortestText (double value) { return shortest (value, 17); }
bool parseFiniteNumber (const std::string& text, double& out)
{
    // strtod would skip leading white space, so it is refused by hand.
    if (text.empty() || std::isspace ((unsigned char) text.front()))
        return false;
    // strtod sets errno on a range error such as "1e999" but never clears it.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod (text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || ! std::isfinite (value))
        return false;
    out = value;
    return true;
}
} // namespace render
