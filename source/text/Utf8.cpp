#include "text/Utf8.h"

namespace text
{
namespace
{
constexpr unsigned char kContinuationLow = 0x80, kContinuationHigh = 0xbf;

bool isContinuation (unsigned char byte) noexcept { return byte >= kContinuationLow && byte <= kContinuationHigh; }
} // namespace

bool isValidUtf8 (const void* data, size_t size) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The range the second byte must fall in is what rules out overlong forms (after
        // E0 and F0), surrogates (after ED) and code points past U+10FFFF (after F4).
        // C0 and C1 could only start an overlong form, F5…FF only a value past U+10FFFF,
        // and 80…BF only continue a sequence.
        size_t continuations = 0;
        unsigned char low = kContinuationLow, high = kContinuationHigh;
        if (lead >= 0xc2 && lead <= 0xdf)
            continuations = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            continuations = 2;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            continuations = 3;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        }
        else
            return false;

        if (size - i - 1 < continuations)
            return false; // cut short at the end of the text

        const unsigned char second = bytes[i + 1];
        if (second < low || second > high)
            return false;
        for (size_t k = 2; k <= continuations; ++k)
            if (! isContinuation (bytes[i + k]))
                return false;

        i += continuations + 1;
    }
    return true;
}
} // namespace text
