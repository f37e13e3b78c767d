/*
 * Writes JSON by joining text, with no document tree. Callers format the innermost values first
 * and pass the results outwards to object and array, which insert them unchanged.
 */
#include "JsonText.h"

#include <cstdio>

#include "NumberText.h"

namespace render::json
{
std::string string (const std::string& text)
{
    std::string out = "\"";
    for (const char ch : text)
    {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fall into the
        // control-character branch.
        const auto c = (unsigned char) ch;
        switch (c)
        {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20)
                {
                    char escaped[8];
                    std::snprintf (escaped, sizeof (escaped), "\\u%04x", c);
                    out += escaped;
                }
                else
                {
                    out += (char) c; // UTF-8 passes through
                }
        }
    }
    return out + "\"";
}

std::string number (double value) { return shortestText (value); }
// A separate overload keeps float precision: 0.1f widened to double would print
// 0.10000000149011612.
std::string number (float value) { return shortestText (value); }

// Keys are quoted and escaped here, but values must already be valid JSON. An empty list gives {}.
std::string object (const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string out = "{";
    for (size_t i = 0; i < members.size(); ++i)
        out += (i > 0 ? "," : "") + string (members[i].first) + ":" + members[i].second;
    return out + "}";
}

std::string array (const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i > 0 ? "," : "") + items[i];
    return out + "]";
}
} // namespace render::json
