/*
 * Checks the UTF-8 validator in three ways: against a table of hand-written byte strings with
 * known verdicts, against a size that cuts a sequence short, and against a second decoder over
 * exhaustive short inputs. The table covers named edge cases, each tried alone and inside ASCII
 * text. The second decoder works out the code point and then judges it, so its verdict comes from
 * the decoded value and not from a list of permitted byte ranges.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/Utf8.h"

namespace
{
// One table row. The bytes are a std::string, so a row may hold a zero byte, and the label is
// printed when the row fails.
struct Case
{
    const char* what;
    std::string bytes;
    bool valid;
};

// The classic decoder stress cases: overlong forms, boundaries, surrogates, bytes that
// can never appear, and sequences cut short.
const std::vector<Case>& stressCases()
{
    // Two rows depend on how C++ reads literals. The embedded zero passes its length of 3, because
    // construction from a plain literal would stop after the "a". The lead followed by ASCII is
    // split into two literals, because a hex escape takes in every hex digit that follows and
    // would swallow the "A".
    static const std::vector<Case> cases {
        { "empty", "", true },
        { "ASCII", "Parameters", true },
        { "embedded zero", std::string ("a\0b", 3), true },
        { "U+00E9 e acute", "\xc3\xa9", true },
        { "U+20AC euro", "\xe2\x82\xac", true },
        { "U+1F600 emoji", "\xf0\x9f\x98\x80", true },

        { "overlong / in 2 bytes", "\xc0\xaf", false },
        { "overlong / in 3 bytes", "\xe0\x80\xaf", false },
        { "overlong / in 4 bytes", "\xf0\x80\x80\xaf", false },
        { "overlong / in 5 bytes", "\xf8\x80\x80\x80\xaf", false },
        { "overlong / in 6 bytes", "\xfc\x80\x80\x80\x80\xaf", false },
        { "overlong NUL in 2 bytes", "\xc0\x80", false },
        { "overlong NUL in 3 bytes", "\xe0\x80\x80", false },
        { "overlong NUL in 4 bytes", "\xf0\x80\x80\x80", false },
        { "overlong NUL in 5 bytes", "\xf8\x80\x80\x80\x80", false },
        { "overlong NUL in 6 bytes", "\xfc\x80\x80\x80\x80\x80", false },
        { "largest overlong in 2 bytes (U+007F)", "\xc1\xbf", false },
        { "largest overlong in 3 bytes (U+07FF)", "\xe0\x9f\xbf", false },
        { "largest overlong in 4 bytes (U+FFFF)", "\xf0\x8f\xbf\xbf", false },
        { "the hostile blob's overlong U+025E", "\xe0\x89\x9e", false },

        { "U+007F", "\x7f", true },
        { "U+0080", "\xc2\x80", true },
        { "U+07FF", "\xdf\xbf", true },
        { "U+0800", "\xe0\xa0\x80", true },
        { "U+D7FF, below the surrogates", "\xed\x9f\xbf", true },
        { "U+E000, above the surrogates", "\xee\x80\x80", true },
        { "U+FFFD", "\xef\xbf\xbd", true },
        { "U+FFFF", "\xef\xbf\xbf", true },
        { "U+10000", "\xf0\x90\x80\x80", true },
        { "U+10FFFF", "\xf4\x8f\xbf\xbf", true },
        { "U+110000", "\xf4\x90\x80\x80", false },
        { "U+13FFFF", "\xf4\xbf\xbf\xbf", false },

        { "lone high surrogate U+D800", "\xed\xa0\x80", false },
        { "lone high surrogate U+DB7F", "\xed\xad\xbf", false },
        { "lone high surrogate U+DB80", "\xed\xae\x80", false },
        { "lone high surrogate U+DBFF", "\xed\xaf\xbf", false },
        { "lone low surrogate U+DC00", "\xed\xb0\x80", false },
        { "lone low surrogate U+DF80", "\xed\xbe\x80", false },
        { "lone low surrogate U+DFFF", "\xed\xbf\xbf", false },
        { "paired surrogates U+D800 U+DC00", "\xed\xa0\x80\xed\xb0\x80", false },
        { "paired surrogates U+DBFF U+DFFF", "\xed\xaf\xbf\xed\xbf\xbf", false },

        { "lead C0 alone", "\xc0", false },
        { "lead C1 with a continuation", "\xc1\x81", false },
        { "lead F5", "\xf5\x80\x80\x80", false },
        { "lead F7", "\xf7\xbf\xbf\xbf", false },
        { "lead F8", "\xf8\x88\x80\x80\x80", false },
        { "lead FB", "\xfb\xbf\xbf\xbf\xbf", false },
        { "lead FC", "\xfc\x84\x80\x80\x80\x80", false },
        { "lead FD", "\xfd\xbf\xbf\xbf\xbf\xbf", false },
        { "byte FE", "\xfe", false },
        { "byte FF", "\xff", false },
        { "byte-order mark FF FE", "\xff\xfe", false },

        { "stray continuation 80", "\x80", false },
        { "stray continuation BF", "\xbf", false },
        { "continuations after ASCII", "A\x80\xbf\x80", false },
        { "one continuation too many", "\xc3\xa9\xa9", false },
        { "lead followed by ASCII", "\xe4" "A", false },
        { "lead followed by a new lead", "\xc3\xc3\xa9", false },
        { "2-byte cut to 1 at the end", "abc\xc3", false },
        { "3-byte cut to 1 at the end", "abc\xe2", false },
        { "3-byte cut to 2 at the end", "abc\xe2\x82", false },
        { "4-byte cut to 1 at the end", "abc\xf0", false },
        { "4-byte cut to 2 at the end", "abc\xf0\x9f", false },
        { "4-byte cut to 3 at the end", "abc\xf0\x9f\x98", false },
        { "Latin-1 file name", "caf\xe9.wav", false },
    };
    return cases;
}

// A decoder written the long way round, for comparison: decode by the lead byte's bit
// pattern, then insist on the shortest form and a scalar value.
bool referenceIsValid (const std::vector<uint8_t>& s)
{
    // Each pass decodes one sequence starting at i and moves on by its length. The euro sign E2 82
    // AC starts with cp = 0x02, becomes 0x82, then 0x20AC; its shortest form is 3 bytes, which
    // matches n, so it passes. Empty input never enters the loop and is valid.
    size_t i = 0;
    while (i < s.size())
    {
        const uint32_t b = s[i];
        size_t n = 0;
        uint32_t cp = 0;
        // The masks are tested from the shortest form up. A stray continuation such as 0x80 and
        // the leads from 0xF8 on match no pattern and are rejected here, while 0xF5 to 0xF7 pass
        // as 4-byte leads and fail later on the code point range.
        if (b < 0x80) { n = 1; cp = b; }
        else if ((b & 0xe0) == 0xc0) { n = 2; cp = b & 0x1f; }
        else if ((b & 0xf0) == 0xe0) { n = 3; cp = b & 0x0f; }
        else if ((b & 0xf8) == 0xf0) { n = 4; cp = b & 0x07; }
        else return false;
        // This has to come before the continuation loop, which would otherwise read past the end
        // of a sequence that was cut short.
        if (i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
        {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
            // Each continuation byte adds six bits, so four bytes give at most 21 bits and cp
            // cannot overflow.
            cp = (cp << 6) | (s[i + k] & 0x3fu);
        }
        // The overlong C0 AF decodes to 0x2F, whose shortest form is 1 byte and not 2, so it is
        // refused. F4 90 80 80 has the right length but decodes to 0x110000, just above the limit.
        const size_t shortest = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        if (n != shortest || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += n;
    }
    return true;
}
} // namespace

TEST (Utf8, ClassicDecoderStressCases)
{
    for (const auto& c : stressCases())
    {
        // EXPECT lets the loop carry on, so one run reports every row that disagrees. The wrapped
        // check also puts a "<" after the rows that are cut short, so they must fail on a wrong
        // next byte and not just on the end of the input.
        EXPECT_EQ (text::isValidUtf8 (c.bytes), c.valid) << c.what;
        // Valid text stays valid with ASCII around it; invalid text stays invalid.
        EXPECT_EQ (text::isValidUtf8 ("<a>" + c.bytes + "</a>"), c.valid) << c.what << ", inside text";
    }
}

TEST (Utf8, ASequenceIsCheckedOnlyUpToTheGivenSize)
{
    // The bytes after the size would complete the sequence, but they are not part of it.
    const char euro[] = "\xe2\x82\xac";
    EXPECT_TRUE (text::isValidUtf8 (euro, 3));
    // A validator that looked beyond the size would find the missing bytes here and wrongly accept
    // the prefix.
    EXPECT_FALSE (text::isValidUtf8 (euro, 2));
    EXPECT_FALSE (text::isValidUtf8 (euro, 1));
    // Size 0 is empty text, valid as in the table's first row.
    EXPECT_TRUE (text::isValidUtf8 (euro, 0));
}

TEST (Utf8, AgreesWithADecodeAndCheckReferenceOnEveryShortSequence)
{
    // All one-, two- and three-byte sequences, and the four-byte ones over every lead and
    // second byte with the last two bytes at the edges of the continuation range.
    std::vector<uint8_t> s;
    // ASSERT stops at the first disagreement, which keeps a systematic error from printing
    // millions of lines. The failing bytes are shown in hex.
    for (uint32_t a = 0; a < 256; ++a)
    {
        s = { (uint8_t) a };
        ASSERT_EQ (text::isValidUtf8 (s.data(), s.size()), referenceIsValid (s)) << std::hex << a;
        for (uint32_t b = 0; b < 256; ++b)
        {
            s = { (uint8_t) a, (uint8_t) b };
            ASSERT_EQ (text::isValidUtf8 (s.data(), s.size()), referenceIsValid (s)) << std::hex << a << " " << b;
            for (uint32_t c = 0; c < 256; ++c)
            {
                s = { (uint8_t) a, (uint8_t) b, (uint8_t) c };
                ASSERT_EQ (text::isValidUtf8 (s.data(), s.size()), referenceIsValid (s))
                    << std::hex << a << " " << b << " " << c;
            }
            // Four-byte sequences are tried only for leads from 0xF0 up, including those that can
            // never be valid.
            if (a < 0xf0)
                continue;
            // 0x80 and 0xBF are the ends of the continuation range, 0x7F and 0xC0 the values just
            // outside it. That makes 20 tails for each pair of first bytes.
            for (uint8_t c : { 0x7f, 0x80, 0xbf, 0xc0 })
                for (uint8_t d : { 0x00, 0x7f, 0x80, 0xbf, 0xc0 })
                {
                    s = { (uint8_t) a, (uint8_t) b, c, d };
                    // c and d are cast to int for the message, since a uint8_t would be streamed
                    // as a character.
                    ASSERT_EQ (text::isValidUtf8 (s.data(), s.size()), referenceIsValid (s))
                        << std::hex << a << " " << b << " " << (int) c << " " << (int) d;
                }
        }
    }
}
