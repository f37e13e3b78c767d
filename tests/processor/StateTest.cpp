/*
 * Checks how a processor's state is saved to a host blob and restored from one. Most tests build
 * XML text from small string helpers, wrap it in the blob header, hand it to a processor, and then
 * compare raw parameter values or whole snapshots taken before and after. Documents fall in two
 * groups: damaged ones must be refused as a whole, while complete ones restore what is usable and
 * clamp the rest. Two tests call the document check and the number reader directly, without a
 * processor. The last two render audio around a restore, because a restored order has to arrive
 * without a dip and a restore has to end a lift.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "processor/state/RestoredState.h"
#include "processor/state/StateBlob.h"
#include "support/EngineProbe.h"
#include "support/Render.h"
#include "support/StateSupport.h"

namespace
{
using test::ranged;

// The truncated and unclosed cases put this in front by hand, because document() closes the root
// it opens.
constexpr const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Pastes its arguments in unescaped, which lets a case plant broken markup anywhere. The
// attributes follow the root's name directly, so they must bring their own leading space: an empty
// body with " preset=\"7\"" gives a root that reads <Parameters preset="7"></Parameters>.
std::string document (const std::string& body, const std::string& rootAttributes = "",
                      const std::string& root = "Parameters")
{
    return std::string (kHeader) + "<" + root + rootAttributes + ">" + body + "</" + root + ">";
}

// Neither string is escaped, so a quote or a raw byte in the value ends up in the markup as it
// stands.
std::string param (const std::string& id, const std::string& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// The ID must name an existing parameter: the lookup returns a null pointer for an unknown one,
// and it is dereferenced here.
float rawOf (DualCompProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

// Every value the audio thread can read is a finite number inside its parameter's range.
void expectEveryRawValueInRange (DualCompProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto& r = ranged (parameter);
        const float v = rawOf (p, r.getParameterID().toRawUTF8());
        SCOPED_TRACE (r.getParameterID());
        // An ASSERT inside a helper returns from the helper alone, so a test that calls this in a
        // loop still goes on to its next case after a failure.
        ASSERT_TRUE (std::isfinite (v));
        EXPECT_GE (v, r.getNormalisableRange().start);
        EXPECT_LE (v, r.getNormalisableRange().end);
    }
}
} // namespace

//==============================================================================
TEST (PluginState, BlobIsTheBinaryXmlWrapperAroundAOneLineDocument)
{
    DualCompProcessor p;
    test::randomise (p, 7);
    p.loadFactoryPreset (4);
    // Edited after the preset was loaded, and still index 4 is expected in the document: the
    // preset attribute records what was loaded last, not whether the values still match it.
    test::setParam (p, ParamID::DRIVE, 12.3f);

    juce::MemoryBlock blob;
    blob.setSize (100000, false);
    blob.fillWith (0xAA); // whatever the host's block held before must not survive
    p.getStateInformation (blob);

    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    const auto size = blob.getSize();
    // The layout adds nine bytes to the text: four of magic, four of little-endian length and one
    // closing zero. A text of 1000 bytes makes a blob of 1009 whose length bytes are E8 03 00 00.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The top byte is made unsigned before the shift, since as an int a value of 0x80 or more
    // would be shifted into the sign bit.
    const juce::uint32 length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((juce::uint32) bytes[7] << 24);
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    // Built from pointer and length, so the closing zero stays out and a zero byte within the text
    // would be found instead of ending the string early.
    const std::string text (reinterpret_cast<const char*> (bytes) + 8, length);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\0'), std::string::npos);

    const auto xml = juce::parseXML (juce::String (text));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_EQ (xml->getStringAttribute ("preset"), "4");

    // One PARAM per parameter, holding its plain value.
    ASSERT_EQ (xml->getNumChildElements(), ParamID::kCount);
    for (auto* parameter : p.getParameters())
    {
        const auto id = ranged (parameter).getParameterID();
        SCOPED_TRACE (id);
        const auto* child = xml->getChildByAttribute ("id", id);
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getTagName(), "PARAM");
        // The text is read as a double and narrowed to float, and must then equal the live value
        // exactly. A save that printed too few digits would fail here.
        EXPECT_EQ ((float) child->getDoubleAttribute ("value"), rawOf (p, id.toRawUTF8()));
    }
}

TEST (PluginState, SaveAndRestoreReturnsEveryParameterTheOrderAndThePreset)
{
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE (seed);
        DualCompProcessor source;
        // Seeds 1 to 20 pass through each preset index from 0 to 9 twice. The random values come
        // afterwards, so that index and values are independent of each other and both have to
        // travel in the blob.
        source.loadFactoryPreset ((int) seed % 10);
        test::randomise (source, seed);
        const auto blob = test::save (source);

        DualCompProcessor target;
        // The target begins with values and a lifted stage of its own, so a restore that skipped a
        // parameter would leave a visible difference.
        test::randomise (target, seed + 1000);
        target.liftedStage.store (3);
        test::restore (target, blob);

        // Two fields are not copied from the source but set by the restore itself: it asks for the
        // routing to snap and drops any lift. The rest of the snapshot must equal the source's.
        auto expected = test::snapshot (source);
        expected.snapRequested = true;
        expected.liftedStage = -1;
        EXPECT_TRUE (test::same (test::snapshot (target), expected));
        EXPECT_EQ (rawOf (target, ParamID::ROUTING_STATE), rawOf (source, ParamID::ROUTING_STATE));

        // And the restored processor saves the very same bytes.
        EXPECT_EQ (test::save (target), blob);
    }
}

TEST (PluginState, TextBeyondAsciiIsAcceptedWhenItIsUtf8)
{
    // A comment or an attribute of someone else's tool may hold any language.
    DualCompProcessor p;
    // The comment holds sequences of two, three and four bytes and the attribute holds two of
    // three bytes. None of it is a parameter, so it has to pass the encoding check and then be
    // ignored.
    test::restore (p, test::wrap (document ("<!-- caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf -->"
                                            + param ("DRIVE", "55"), " note=\"\xed\x9f\xbf\xee\x80\x80\"")));
    EXPECT_EQ (rawOf (p, ParamID::DRIVE), 55.0f);
}

TEST (PluginState, RootTagIsComparedWithoutRegardToCase)
{
    const struct
    {
        const char* root;
        bool accepted;
    } cases[] { { "Parameters", true }, { "parameters", true }, { "PARAMETERS", true }, { "pArAmEtErS", true },
                { "Parameter", false }, { "ParametersX", false }, { "State", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.root);
        DualCompProcessor p;
        test::restore (p, test::wrap (document (param ("DRIVE", "55"), " preset=\"3\"", c.root)));
        // A fresh processor has DRIVE at 0 and preset index 0. A refused root therefore shows as
        // those defaults with no snap requested, and an accepted one as 55 and 3; a mixture would
        // mean a document that was applied in part.
        EXPECT_EQ (rawOf (p, ParamID::DRIVE), c.accepted ? 55.0f : 0.0f);
        EXPECT_EQ (p.getCurrentPresetIndex(), c.accepted ? 3 : 0);
        EXPECT_EQ (p.routingSnapRequested.load(), c.accepted);

        // The live tree keeps its own type whatever case the file used.
        EXPECT_EQ (p.parameters.state.getType().toString(), "Parameters");
    }
}

TEST (PluginState, PresetAttributeIsClampedToTheTenPresetsAndDefaultsToZero)
{
    // 42 and 1e300 end at 9 and -3 ends at 0. Text that is not a number counts as 0, and so does a
    // missing attribute.
    const struct
    {
        const char* attribute;
        int expected;
    } cases[] { { " preset=\"42\"", 9 }, { "", 0 }, { " preset=\"7\"", 7 }, { " preset=\"-3\"", 0 },
                { " preset=\"9.9\"", 9 }, { " preset=\"abc\"", 0 }, { " preset=\"nan\"", 0 },
                { " preset=\"1e300\"", 9 }, { " preset=\"99999999999999999999\"", 9 }, { " preset=\"\"", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);
        DualCompProcessor p;
        // Starts from 5, a result none of the cases expects, so an expected 0 proves that the
        // index was really set and not just left alone.
        p.loadFactoryPreset (5);
        test::restore (p, test::wrap (document ("", c.attribute)));
        EXPECT_EQ (p.getCurrentPresetIndex(), c.expected);
    }
}

TEST (PluginState, ShortForeignOrMalformedBlobsChangeNothing)
{
    DualCompProcessor reference;
    const auto good = test::save (reference);
    // Drops the eight header bytes in front and the closing zero behind, leaving the bare document
    // to be wrapped again under other magic numbers.
    const auto goodText = std::string (static_cast<const char*> (good.getData()) + 8, good.getSize() - 9);

    juce::MemoryBlock shorterLength (good);
    // Bytes 4 and 5 are the low half of the little-endian length. For a document below 64 KB the
    // upper half is zero, so the claim becomes 200 + 0 * 256 = 200 bytes, which ends the text in
    // the middle of the document.
    static_cast<unsigned char*> (shorterLength.getData())[4] = 200; // header claims less than is there
    static_cast<unsigned char*> (shorterLength.getData())[5] = 0;

    juce::MemoryBlock huge (good);
    std::memset (static_cast<char*> (huge.getData()) + 4, 0xFF, 4); // 4 GB claimed

    // The fuzzer's finding, minimised: "VC2!", a length, then one overlong sequence after another.
    const unsigned char overlongBytes[] { 0x56, 0x43, 0x32, 0x21, 0x59, 0x42, 0x2e, 0x3f, 0xe0, 0x89, 0x9e, 0xe0,
                                          0x89, 0x9e, 0xe0, 0x89, 0x9e, 0xe0, 0x89, 0x9e, 0xe0, 0x89, 0x9e, 0xe0,
                                          0x89, 0x9e, 0xe0, 0x89, 0x9e, 0xe0, 0x89, 0x9e, 0xe0, 0x89, 0x9e };
    const juce::MemoryBlock overlongBlob (overlongBytes, sizeof (overlongBytes));

    // Many of these carry a valid DRIVE of 50 ahead of the damage, so a restore that applied
    // values while still reading would change the snapshot. The overlong value is written as two
    // literals because a hex escape takes in every hex digit that follows, and the 0 would
    // otherwise become part of the last escape.
    const struct
    {
        const char* name;
        juce::MemoryBlock blob;
    } cases[] {
        { "empty", {} },
        { "4 bytes", juce::MemoryBlock (good.getData(), 4) },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "header and zero", juce::MemoryBlock (good.getData(), 9) },
        { "another magic", test::wrap (goodText, 0x21314356) },
        { "byte-swapped magic", test::wrap (goodText, 0x56433221) },
        { "stored length zero", test::wrap ("") },
        { "stored length shorter", shorterLength },
        { "not XML", test::wrap ("hello, world") },
        { "unclosed root", test::wrap (std::string (kHeader) + "<Parameters preset=\"3\">" + param ("DRIVE", "50")) },
        { "cut in the root's tag", test::wrap (std::string (kHeader) + "<Parameters preset=\"3\"") },
        { "cut in the closing tag", test::wrap (std::string (kHeader) + "<Parameters preset=\"3\">" + param ("DRIVE", "50") + "</Param") },
        { "mismatched tags", test::wrap (document (param ("DRIVE", "50") + "<a></b>")) },
        { "two roots", test::wrap (document (param ("DRIVE", "50")) + "<Parameters/>") },
        { "unquoted attribute", test::wrap (document ("<PARAM id=DRIVE value=50/>")) },
        { "invalid UTF-8", test::wrap (document (param ("DRIVE", "50") + "\xC3(\xFF\xFE")) },
        { "ends in a broken sequence", test::wrap (document (param ("DRIVE", "50")) + "\xF0") },
        { "binary noise", test::wrap (std::string ("\x01\x02\x03\x80\x90\xA0", 6)) },
        { "overlong form that overflowed the heap", overlongBlob },
        { "overlong form in a value", test::wrap (document (param ("DRIVE", "5\xe0\x89\x9e" "0"))) },
        { "overlong NUL in a value", test::wrap (document (param ("DRIVE", "50\xc0\x80"))) },
        { "surrogate in a comment", test::wrap (document (param ("DRIVE", "50") + "<!-- \xed\xa0\x80 -->")) },
        { "past U+10FFFF in an attribute", test::wrap (document (param ("DRIVE", "50"), " note=\"\xf4\x90\x80\x80\"")) },
        { "stray continuation in a tag", test::wrap (document ("<PARAM\x80 id=\"DRIVE\" value=\"50\"/>")) },
        { "instruction inside the root", test::wrap (document (param ("DRIVE", "50") + "<?pi?>x")) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DualCompProcessor p;
        // Values, preset index and lifted stage are moved away from a fresh processor's, so
        // falling back to defaults counts as a change too. The second round of random values
        // follows the preset load, to keep them from being the preset's own.
        test::randomise (p, 3);
        p.loadFactoryPreset (6);
        test::randomise (p, 4);
        p.liftedStage.store (2);
        const auto before = test::snapshot (p);

        p.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_TRUE (test::same (test::snapshot (p), before));
    }

    // A null pointer with a size is the host's fault, not a crash.
    DualCompProcessor p;
    const auto before = test::snapshot (p);
    p.setStateInformation (nullptr, 100);
    EXPECT_TRUE (test::same (test::snapshot (p), before));

    // A blob with the full document but a huge claimed length still restores: the length
    // is limited to the bytes present.
    test::setParam (reference, ParamID::DRIVE, 33.0f);
    auto hugeButWhole = test::save (reference);
    // Read as an unsigned number the claim is now 4294967295. The bytes present include the
    // closing zero, which must not count as content after the root.
    std::memset (static_cast<char*> (hugeButWhole.getData()) + 4, 0xFF, 4);
    test::restore (p, hugeButWhole);
    EXPECT_EQ (rawOf (p, ParamID::DRIVE), 33.0f);
}

// The rule for a blob cut short: nothing changes unless every byte of the document is
// there, in which case it restores exactly what the whole blob restores (the final zero
// byte is not needed). A document cut anywhere, even where the parser would accept it
// (inside the root's opening tag, inside the closing tag), restores nothing.
TEST (PluginState, EveryPrefixOfASavedBlobChangesNothingUnlessTheWholeDocumentIsThere)
{
    DualCompProcessor source;
    source.loadFactoryPreset (6);
    test::randomise (source, 11);
    const auto blob = test::save (source);
    // A prefix of this length has the header and the whole text and lacks only the closing zero.
    // With a text of 1000 bytes the blob has 1009: prefixes of 0 to 1007 bytes must change
    // nothing, those of 1008 and 1009 must restore.
    const auto documentEnd = blob.getSize() - 1;

    // The state a successful restore should give: the source's, with the snap requested and no
    // stage lifted.
    auto restored = test::snapshot (source);
    restored.snapRequested = true;
    restored.liftedStage = -1;

    DualCompProcessor target;
    test::randomise (target, 12);
    target.loadFactoryPreset (2);
    const auto original = test::save (target);

    for (size_t n = 0; n <= blob.getSize(); ++n)
    {
        SCOPED_TRACE (n);
        // Brings the target back to the same start for each length. It has to come before the next
        // two lines, because a restore itself requests a snap and clears the lift; done later it
        // would wipe out the marks that show whether the prefix was applied.
        test::restore (target, original);
        target.routingSnapRequested.store (false);
        target.liftedStage.store (1);
        const auto before = test::snapshot (target);

        // An exactly sized copy, so that a read past the prefix is a read past the buffer.
        std::vector<char> prefix (static_cast<const char*> (blob.getData()), static_cast<const char*> (blob.getData()) + n);
        // At n = 0 the vector is empty and may hand over a null pointer along with the size 0.
        target.setStateInformation (prefix.data(), (int) n);

        const auto after = test::snapshot (target);
        if (n < documentEnd)
            ASSERT_TRUE (test::same (after, before));
        else
            ASSERT_TRUE (test::same (after, restored));
    }
}

TEST (PluginState, HostileDocumentsRestoreOnlyWhatIsSoundAndClampIt)
{
    // This is 1 followed by 100000 zeros, far beyond a double, and the fraction below is so small
    // that it reads as 0. The long ID is 1 << 20 = 1048576 characters. All three are valid text
    // and must be handled, not refused.
    const std::string longDigits = "1" + std::string (100000, '0');
    const std::string longFraction = "0." + std::string (100000, '0') + "1";
    const std::string longId (1 << 20, 'X');
    // NaN can serve as the marker because no parameter may ever hold it. It equals nothing, itself
    // included, so the check below has to ask with isnan.
    constexpr float unchanged = std::numeric_limits<float>::quiet_NaN();

    // Values are limited to the range and then brought to a legal step: 1e999 reads as infinity
    // and ends at 24, 2.6 becomes choice 3, 42.5432 becomes 42.5. A value that is not wholly a
    // number is dropped, so "12abc" does not count as 12. For duplicates the last element decides
    // even when unusable: after 10 and then nan the parameter keeps its old value and does not
    // take the 10.
    const struct
    {
        const char* name;
        std::string body;
        const char* id;
        float expected; // NaN: the parameter keeps its value
    } cases[] {
        { "plain value", param ("DRIVE", "42.5"), ParamID::DRIVE, 42.5f },
        { "unknown ID beside a known one", param ("NOT_A_PARAM", "3") + param ("DRIVE", "42"), ParamID::DRIVE, 42.0f },
        { "ID in another case", param ("drive", "42"), ParamID::DRIVE, unchanged },
        { "far above the range", param ("INPUT", "1e30"), ParamID::INPUT, 24.0f },
        { "far below the range", param ("INPUT", "-1e30"), ParamID::INPUT, -24.0f },
        { "beyond a double", param ("INPUT", "1e999"), ParamID::INPUT, 24.0f },
        { "below a skewed range", param ("FET_SC_HPF", "-5"), ParamID::FET_SC_HPF, 20.0f },
        { "routing beyond its choices", param ("ROUTING_STATE", "1000"), ParamID::ROUTING_STATE, 119.0f },
        { "negative routing", param ("ROUTING_STATE", "-7"), ParamID::ROUTING_STATE, 0.0f },
        { "fractional choice", param ("FET_RATIO", "2.6"), ParamID::FET_RATIO, 3.0f },
        { "switch at 7", param ("SAT_TYPE", "7"), ParamID::SAT_TYPE, 1.0f },
        { "off-grid value snaps", param ("DRIVE", "42.5432"), ParamID::DRIVE, 42.5f },
        { "inf", param ("MIX", "inf"), ParamID::MIX, 100.0f },
        { "-inf", param ("OUTPUT", "-inf"), ParamID::OUTPUT, -24.0f },
        { "nan", param ("INPUT", "nan"), ParamID::INPUT, unchanged },
        { "-nan", param ("INPUT", "-NaN"), ParamID::INPUT, unchanged },
        { "word", param ("DRIVE", "loud"), ParamID::DRIVE, unchanged },
        { "number then text", param ("DRIVE", "12abc"), ParamID::DRIVE, unchanged },
        { "bare sign", param ("DRIVE", "-"), ParamID::DRIVE, unchanged },
        { "empty value", param ("DRIVE", ""), ParamID::DRIVE, unchanged },
        { "base64 value", param ("DRIVE", "base64:AAAA"), ParamID::DRIVE, unchanged },
        { "no value", "<PARAM id=\"DRIVE\"/>", ParamID::DRIVE, unchanged },
        { "white space around", param ("DRIVE", "  17 "), ParamID::DRIVE, 17.0f },
        { "long digit string", param ("INPUT", longDigits), ParamID::INPUT, 24.0f },
        { "long fraction", param ("DRIVE", longFraction), ParamID::DRIVE, 0.0f },
        { "long ID", param (longId, "3") + param ("DRIVE", "9"), ParamID::DRIVE, 9.0f },
        { "PARAM nested in a PARAM", "<PARAM id=\"MIX\" value=\"20\">" + param ("DRIVE", "42") + "</PARAM>", ParamID::DRIVE, unchanged },
        { "PARAM in a wrapper", "<Group>" + param ("DRIVE", "42") + "</Group>", ParamID::DRIVE, unchanged },
        { "other element with an id", "<FOO id=\"DRIVE\" value=\"42\"/>", ParamID::DRIVE, unchanged },
        { "PARAM tag in another case", "<param id=\"DRIVE\" value=\"42\"/>", ParamID::DRIVE, 42.0f },
        { "duplicated: the later wins", param ("DRIVE", "10") + param ("DRIVE", "20"), ParamID::DRIVE, 20.0f },
        { "duplicated: an unusable later keeps the value", param ("DRIVE", "10") + param ("DRIVE", "nan"), ParamID::DRIVE, unchanged },
        { "text and comments between", "some text<!-- </Parameters> -->" + param ("DRIVE", "8") + "<![CDATA[<x>]]>", ParamID::DRIVE, 8.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DualCompProcessor p;
        // Random values make "keeps its value" differ from "goes back to the default".
        test::randomise (p, 21);
        const float before = rawOf (p, c.id);

        test::restore (p, test::wrap (document (c.body, " preset=\"2\"")));
        EXPECT_EQ (rawOf (p, c.id), std::isnan (c.expected) ? before : c.expected);
        // The index is restored in every case, also where the value was dropped: one unusable
        // parameter spoils only itself, unlike damaged markup, which has the whole document
        // refused.
        EXPECT_EQ (p.getCurrentPresetIndex(), 2);
        expectEveryRawValueInRange (p);

        // What is saved next is clean: every parameter once, with a value.
        const auto xml = juce::parseXML (juce::String (static_cast<const char*> (test::save (p).getData()) + 8));
        ASSERT_NE (xml, nullptr);
        // The count and the lookup of every ID work together: if each ID is found and there are no
        // more elements than parameters, then none is doubled and no unknown ID has been carried
        // over.
        ASSERT_EQ (xml->getNumChildElements(), ParamID::kCount);
        for (auto* parameter : p.getParameters())
        {
            const auto* child = xml->getChildByAttribute ("id", ranged (parameter).getParameterID());
            ASSERT_NE (child, nullptr);
            EXPECT_TRUE (child->hasAttribute ("value"));
        }
    }
}

TEST (PluginState, AbsurdValuesForEveryParameterLeaveTheAudioThreadInRange)
{
    // 3.4e39 fits a double but not a float, so it would become infinite if narrowed before it is
    // limited. 1e-45 lies at the very bottom of what a float can hold, and -0 checks the sign of
    // zero.
    for (const char* token : { "nan", "inf", "-inf", "1e38", "-1e38", "3.4e39", "-0", "1e-45" })
    {
        SCOPED_TRACE (token);
        DualCompProcessor p;
        std::string body;
        for (auto* parameter : p.getParameters())
            body += param (ranged (parameter).getParameterID().toStdString(), token);

        test::restore (p, test::wrap (document (body)));
        expectEveryRawValueInRange (p);
        for (auto* parameter : p.getParameters())
        {
            // getValue is the normalised position, derived from the plain value through each
            // range's own mapping, so it could still be wrong when the plain value is right. The
            // host expects it within 0 to 1.
            EXPECT_TRUE (std::isfinite (parameter->getValue()));
            EXPECT_GE (parameter->getValue(), 0.0f);
            EXPECT_LE (parameter->getValue(), 1.0f);
        }
    }
}

TEST (PluginState, DeeplyNestedDocumentsAreRefusedWithoutRecursing)
{
    // Writes all opening tags first and then all closing ones, so depth is the number of elements
    // open at once in the middle.
    const auto nested = [] (int depth, const std::string& open, const std::string& close)
    {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += open;
        for (int i = 0; i < depth; ++i)
            s += close;
        return s;
    };

    // Deep enough to exhaust the stack of a parser that recursed into it.
    const std::string attacks[] {
        // A scan that took the hidden marks for real tags would count too little depth and let the
        // document through to the parser. The last entry is over the limit by just one: the root
        // adds a level to the kMaxNesting inside it. Its DRIVE of 50 must not be applied either.
        document (nested (200000, "<a>", "</a>")),
        document (nested (200000, "<a x=\"/>\">", "</a>")),          // a self-close hidden in a value
        document (nested (200000, "<a><!-- </a> -->", "</a>")),      // a close hidden in a comment
        document (nested (200000, "<a><![CDATA[</a>]]>", "</a>")),   // and in CDATA
        document (param ("DRIVE", "50") + nested (state::kMaxNesting, "<a>", "</a>")),
    };

    for (const auto& text : attacks)
    {
        DualCompProcessor p;
        const auto before = test::snapshot (p);
        test::restore (p, test::wrap (text));
        EXPECT_TRUE (test::same (test::snapshot (p), before));
    }

    // A little nesting inside is harmless and ignored.
    DualCompProcessor p;
    test::restore (p, test::wrap (document (param ("DRIVE", "50") + nested (4, "<a>", "</a>"))));
    EXPECT_EQ (rawOf (p, ParamID::DRIVE), 50.0f);
}

TEST (StateBlob, OnlyCompleteProperlyNestedDocumentsPass)
{
    const auto nested = [] (int depth)
    {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += "<a>";
        for (int i = 0; i < depth; ++i)
            s += "</a>";
        return s;
    };

    // Here the outermost a is the root itself, so exactly kMaxNesting levels pass and one more
    // fails. Around the root only white space, comments, the declaration, a doctype and
    // instructions ahead of it are accepted. Attributes need a quoted value and white space
    // between them, and a self-closing tag must have its slash right before the bracket.
    const struct
    {
        std::string text;
        bool complete;
    } cases[] {
        { "<a/>", true },
        { "<?xml version=\"1.0\"?> <a x=\"1\" y='2'><b/> <b z=\"/>\"/>text</a> ", true },
        { "<a><!-- </a> --><![CDATA[</a>]]></a><!-- after -->", true },
        { "<!DOCTYPE a><a></a>", true },
        { "<a ></a >", true },
        { nested (state::kMaxNesting), true },
        { nested (state::kMaxNesting + 1), false },
        { "", false },
        { "   ", false },
        { "<a", false },
        { "<a x=\"1\"", false },
        { "<a x=\"1", false },
        { "<a>", false },
        { "<a></", false },
        { "<a></a", false },
        { "<a><b></a></b>", false },
        { "<a></b>", false },
        { "</a><a></a>", false },
        { "<a/><b/>", false },
        { "<a/>tail", false },
        { "lead<a/>", false },
        { "<a x=1/>", false },
        { "<a x/>", false },
        { "<a x=\"1\"y=\"2\"/>", false },
        { "<a x=\"<\"/>", false },
        { "<a/ >", false },
        { "<>", false },
        { "<a><!-- open", false },
        { "<a><![CDATA[ open", false },
        // The framework's parser never returns from an instruction followed by text.
        { "<?xml version=\"1.0\"?><?tool x?><a/>", true },
        { "<a><?pi?>text</a>", false },
        { "<a><b/><?pi?></a>", false },
        { "<a/><?pi?>", false },
        { "<![CDATA[x]]><a/>", false },
    };
    // The message shows at most 80 characters, which keeps the nested cases from filling the log.
    for (const auto& c : cases)
        EXPECT_EQ (state::isCompleteDocument (c.text), c.complete) << c.text.substr (0, 80);
}

TEST (StateBlob, NumbersAreReadInFullOrNotAtAll)
{
    // An empty optional means "not a number", which is distinct from a real zero: 1e-9999
    // underflows to 0.0 and is accepted. Leading zeros in an exponent do not count against it, so
    // 1e0009999 is read and overflows to infinity, while 1e-55555 is refused for its size.
    // 4294967297 is 2^32 + 1; wrapped to 32 bits it would be 1, and the text would read as 10.
    const struct
    {
        const char* text;
        std::optional<double> value;
    } cases[] { { "1", 1.0 },         { " -2.5 ", -2.5 },    { "1e3", 1000.0 },     { "+4", 4.0 },
                { "-3.599999904632568", -3.599999904632568 }, { "inf", HUGE_VAL }, { "-inf", -HUGE_VAL },
                { "", std::nullopt }, { "  ", std::nullopt }, { "x", std::nullopt }, { "1x", std::nullopt },
                { "1 2", std::nullopt }, { "-", std::nullopt }, { ".", std::nullopt }, { "0x10", std::nullopt },
                { "1e0009999", HUGE_VAL }, { "1e-9999", 0.0 }, { "2E+00003", 2000.0 },
                // Exponents the framework's reader overflows on, wrapping them to small ones.
                { "1e4294967297", std::nullopt }, { "1e-55555", std::nullopt }, { "5e5555555555", std::nullopt } };
    for (const auto& c : cases)
        EXPECT_EQ (state::parseNumber (c.text), c.value) << c.text;

    // Checked apart from the table because NaN never compares equal. The reader passes it on as a
    // number, and it is the restore that leaves the parameter alone for it.
    EXPECT_TRUE (std::isnan (*state::parseNumber ("nan")));
}

//==============================================================================
namespace
{
// A level of 1 means the event left the tone as it was, and 0.1 means it fell by 20 dB.
struct AroundEvent
{
    std::vector<double> levels; // in windows of two periods, relative to the level before
    bool dipSeen = false;       // any block ran the routing dip
};

// Renders a quiet 1 kHz tone with an event halfway, and measures the output from just
// before the moment the event can be heard.
AroundEvent levelAroundEvent (DualCompProcessor& p, const std::function<void()>& event)
{
    EngineProbe probe { p };
    AroundEvent result;
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    // 48 * 256 = 12288 samples, or 256 ms, which falls exactly on a block boundary. The callback
    // compares block starts with this, so a value within a block would never match and the event
    // would not happen.
    constexpr int eventAt = 48 * block;
    test::prepare (p, rate, block);

    const auto input = test::dual (test::sine (1000.0, rate, 2 * eventAt, 0.25));
    const auto out = test::process (p, input, block, nullptr, [&] (int start)
    {
        result.dipSeen = result.dipSeen || probe.blockHadRoutingDip(); // of the block before
        if (start == eventAt)
            event();
    });
    // The callback runs ahead of each block and sees the one before it, so the last block needs
    // this extra look.
    result.dipSeen = result.dipSeen || probe.blockHadRoutingDip();

    // The output lags the input by the processor's latency, so the event made at eventAt reaches
    // the output only here.
    const auto heardAt = (size_t) (eventAt + p.getLatencySamples());
    // The reference is the 100 ms before the event. The windows then begin 20 ms ahead of it and
    // are 96 samples long: two whole periods of 1 kHz at 48 kHz, so the level does not wobble with
    // the phase of the tone.
    const double steady = test::rms (out.left, heardAt - 4800, heardAt);
    for (size_t from = heardAt - 960; from + 96 <= out.size(); from += 96)
        result.levels.push_back (test::rms (out.left, from, from + 96) / steady);
    return result;
}
} // namespace

TEST (PluginState, RestoringAnotherOrderSwitchesWithoutADip)
{
    // Order 0 has to differ from the one a fresh processor starts with, or there would be no
    // switch to hear. The second half shows that it does, since the same change made as a
    // parameter does dip.
    DualCompProcessor other;
    test::setParam (other, ParamID::ROUTING_STATE, 0.0f);
    const auto blob = test::save (other);

    DualCompProcessor p;
    const auto restored = levelAroundEvent (p, [&] { test::restore (p, blob); });
    EXPECT_EQ (EngineProbe { p }.routing().routingIndex, 0);
    EXPECT_FALSE (restored.dipSeen);
    EXPECT_GT (*std::min_element (restored.levels.begin(), restored.levels.end()), 0.98); // within 0.2 dB

    // The same change made as a plain parameter change does dip, to near silence.
    DualCompProcessor q;
    const auto changed = levelAroundEvent (q, [&] { test::setParam (q, ParamID::ROUTING_STATE, 0.0f); });
    EXPECT_EQ (EngineProbe { q }.routing().routingIndex, 0);
    EXPECT_TRUE (changed.dipSeen);
    EXPECT_LT (*std::min_element (changed.levels.begin(), changed.levels.end()), 0.1);
}

TEST (PluginState, RestoringDuringALiftDropsTheLift)
{
    DualCompProcessor p;
    EngineProbe probe { p };
    test::prepare (p, 48000.0, 512);
    const auto tone = test::dual (test::sine (1000.0, 48000.0, 48000, 0.25));

    p.liftedStage.store (kOptoStage);
    // The stored stage takes effect only while audio is processed, and one second is enough for
    // the fade to reach position 0, fully lifted.
    test::process (p, tone);
    ASSERT_TRUE (probe.frame (kOptoStage).lift.lifting);
    ASSERT_EQ (probe.frame (kOptoStage).lift.position, 0);

    // Restoring the processor's own state leaves the parameters as they are, so the return of the
    // stage can only come from the dropped lift.
    test::restore (p, test::save (p));
    EXPECT_EQ (p.liftedStage.load(), -1);

    // The stage fades back in over its 150 ms.
    test::process (p, test::dual (test::sine (1000.0, 48000.0, 4800, 0.25)));
    // 4800 samples are 100 ms, less than the fade needs, so the position must lie strictly between
    // its ends.
    EXPECT_FALSE (probe.frame (kOptoStage).lift.lifting);
    EXPECT_GT (probe.frame (kOptoStage).lift.position, 0);
    EXPECT_LT (probe.frame (kOptoStage).lift.position, probe.frame (kOptoStage).lift.length);
    // Another 100 ms make 200 in all, past the 150 ms of the fade, so it must have arrived at its
    // full length.
    test::process (p, test::dual (test::sine (1000.0, 48000.0, 4800, 0.25)));
    EXPECT_EQ (probe.frame (kOptoStage).lift.position, probe.frame (kOptoStage).lift.length);
}
