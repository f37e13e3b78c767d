/*
 * Turns the bytes a host hands back into an XML element, or null. parseStateXml drives it:
 * xmlTextOf unwraps the header, isCompleteDocument scans the text once without building anything,
 * and only a text that passes both reaches the JUCE parser. A rejected blob becomes an empty
 * string, which the scan refuses because no root was ever closed.
 */
#include "processor/state/StateBlob.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/Utf8.h"

namespace state
{
juce::String xmlTextOf (const void* data, int sizeInBytes)
{
    // Negative sizes end here too, so the unsigned subtraction below cannot wrap.
    if (data == nullptr || sizeInBytes <= kHeaderBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kXmlMagic)
        return {};

    // The text length sits in bytes 4 to 7, after the magic. A stored length of 500 in a 108-byte
    // blob is cut to the 100 bytes that follow the header.
    const auto stored = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto available = (size_t) sizeInBytes - (size_t) kHeaderBytes;
    const auto* xml = bytes + kHeaderBytes;
    const auto* end = std::find (xml, xml + std::min (stored, available), '\0');
    const auto length = (size_t) (end - xml);
    if (length == 0)
        return {};

    // Checked strictly before the framework sees it: its string code copies malformed
    // UTF-8 past the end of the buffer it sized for the text.
    if (! text::isValidUtf8 (xml, length))
        return {};

    return juce::String::fromUTF8 (xml, (int) length);
}

namespace
{
using Cursor = juce::String::CharPointerType;

bool isNameChar (juce::juce_wchar c) noexcept
{
    // The terminator is excluded by hand, so that readName stops at the end of the text.
    return c != 0 && ! juce::CharacterFunctions::isWhitespace (c) && juce::String ("/>=<\"'").indexOfChar (c) < 0;
}

juce::String readName (Cursor& p)
{
    const auto start = p;
    while (isNameChar (*p))
        ++p;
    return juce::String (start, p);
}

// Takes the cursor by value, so a failed or successful look ahead leaves the caller's position
// alone.
bool startsWith (Cursor p, const char* prefix)
{
    return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}

// Moves past the next terminator; false when the text ends first.
bool skipPast (Cursor& p, const char* terminator)
{
    const auto found = juce::CharacterFunctions::find (p, juce::CharPointer_ASCII (terminator));
    if (found.isEmpty())
        return false;
    p = found + (int) std::strlen (terminator);
    return true;
}

// Reads the rest of an opening tag after its name, up to and including '>' or "/>".
bool readAttributes (Cursor& p, bool& selfClosing)
{
    for (;;)
    {
        const auto beforeSpace = p;
        p = p.findEndOfWhitespace();

        if (*p == '/')
        {
            ++p;
            if (*p != '>')
                return false;
            ++p;
            selfClosing = true;
            return true;
        }
        if (*p == '>')
        {
            selfClosing = false;
            ++p;
            return true;
        }
        // An attribute needs white space before it: in a="1"b="2" the cursor has not moved since
        // the closing quote, so the tag is refused.
        if (p == beforeSpace || readName (p).isEmpty())
            return false;

        p = p.findEndOfWhitespace();
        if (*p != '=')
            return false;
        p = (p + 1).findEndOfWhitespace();

        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        // Only the quote that opened the value ends it, so the other kind may appear inside. The
        // test for zero stops the loop when the text is cut within the value.
        for (++p; *p != quote; ++p)
            if (*p == 0 || *p == '<')
                return false;
        ++p;
    }
}
} // namespace

bool isCompleteDocument (const juce::String& text)
{
    // A stack of names: slots 0 to depth - 1 hold the elements still open, outermost first.
    std::array<juce::String, (size_t) kMaxNesting> open;
    int depth = 0;
    bool rootClosed = false;
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            if (depth == 0 && ! juce::CharacterFunctions::isWhitespace (*p))
                return false; // text outside the root
            ++p;
            continue;
        }

        ++p;
        if (startsWith (p, "!--"))
        {
            if (! skipPast (p, "-->"))
                return false;
        }
        else if (startsWith (p, "![CDATA["))
        {
            if (depth == 0 || ! skipPast (p, "]]>"))
                return false;
        }
        else if (*p == '?')
        {
            // Only before the root: inside an element the framework's parser loops for
            // ever on an instruction that text follows.
            if (depth > 0 || rootClosed || ! skipPast (p, "?>"))
                return false;
        }
        else if (*p == '!')
        {
            if (! skipPast (p, ">"))
                return false;
        }
        else if (*p == '/')
        {
            ++p;
            const auto name = readName (p);
            p = p.findEndOfWhitespace();
            // The name must match the innermost open element, so <a><b></a> fails at </a>. The
            // depth test comes first because depth - 1 is no valid slot at zero.
            if (*p != '>' || depth == 0 || name != open[(size_t) depth - 1])
                return false;
            ++p;
            rootClosed = --depth == 0;
        }
        else
        {
            const auto name = readName (p);
            bool selfClosing = false;
            if (rootClosed || name.isEmpty() || ! readAttributes (p, selfClosing))
                return false;

            // A self-closing tag takes no slot on the stack. It completes the document only when
            // nothing is open, as in <a/>.
            if (selfClosing)
                rootClosed = depth == 0;
            else if (depth == kMaxNesting)
                return false;
            else
                open[(size_t) depth++] = name;
        }
    }
    // True implies that nothing is open, since no element may start once the root has closed.
    return rootClosed;
}

std::unique_ptr<juce::XmlElement> parseStateXml (const void* data, int sizeInBytes)
{
    const auto text = xmlTextOf (data, sizeInBytes);
    if (! isCompleteDocument (text))
        return nullptr;

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}
} // namespace state
