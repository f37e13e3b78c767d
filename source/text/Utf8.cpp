#include "text/Utf8.h"

namespace text
{
namespace
{
// The well-formed sequences, by lead byte, as the Unicode standard tabulates them (Table
// 3-7): how many continuation bytes follow, and the range the first of them must fall in.
// That range is what rules out overlong forms (after E0 and F0), surrogates (after ED) and
// code points past U+10FFFF (after F4); every later continuation byte is 80…BF. C0 and C1
// could only start an overlong form, F5…FF only a value past U+10FFFF, and 80…BF only
// continue a sequence, so none of them leads one.
struct Lead
{
    unsigned char first, last; // lead bytes
    int continuations;
    unsigned char low, high; // the second byte
};

constexpr Lead kLeads[] {
    { 0xc2, 0xdf, 1, 0x80, 0xbf },
    { 0xe0, 0xe0, 2, 0xa0, 0xbf },
    { 0xe1, 0xec, 2, 0x80, 0xbf },
    { 0xed, 0xed, 2, 0x80, 0x9f },
    { 0xee, 0xef, 2, 0x80, 0xbf },
    { 0xf0, 0xf0, 3, 0x90, 0xbf },
    { 0xf1, 0xf3, 3, 0x80, 0xbf },
    { 0xf4, 0xf4, 3, 0x80, 0x8f },
};

const Lead* leadFor (unsigned char byte) noexcept
{
    for (const auto& lead : kLeads)
        if (byte >= lead.first && byte <= lead.last)
            return &lead;
    return nullptr;
}

bool isContinuation (unsigned char byte) noexcept { return byte >= 0x80 && byte <= 0xbf; }
} // namespace

bool isValidUtf8 (const void* data, size_t size) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    size_t i = 0;
    while (i < size)
    {
        if (bytes[i] < 0x80)
        {
            ++i;
            continue;
        }

        const auto* lead = leadFor (bytes[i]);
        if (lead == nullptr)
            return false;

        const auto continuations = (size_t) lead->continuations;
        if (size - i - 1 < continuations)
            return false; // cut short at the end of the text

        const unsigned char second = bytes[i + 1];
        if (second < lead->low || second > lead->high)
            return false;
        for (size_t k = 2; k <= continuations; ++k)
            if (! isContinuation (bytes[i + k]))
                return false;

        i += continuations + 1;
    }
    return true;
}
} // namespace text
