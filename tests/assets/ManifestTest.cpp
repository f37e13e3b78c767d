/*
 * Pins down how manifest text becomes a list of assets plus the VU geometry, and what malformed
 * input leaves behind. Each test parses a small literal; withAssets supplies the surrounding JSON
 * object, so a test writes only its entries and any further top-level members. Text of the wrong
 * overall shape gives an empty manifest, while a bad entry or geometry member costs only itself.
 */
#include <gtest/gtest.h>

#include "assets/Manifest.h"

namespace
{
juce::String withAssets (const juce::String& entries, const juce::String& extra = {})
{
    // The extra text lands right after the closing bracket of the list, so it must bring its own
    // leading comma.
    return "{ \"version\": 1, \"scale\": 2, \"assets\": [" + entries + "]" + extra + " }";
}
} // namespace

TEST (Manifest, TextThatIsNoManifestGivesNoEntries)
{
    // Empty, blank, cut short, a root that is no object, no list at all, and a list that is an
    // object. The last one does contain the name "a", which still must not be found.
    for (const auto* text : { "", "   ", "{ \"assets\": [ {\"name\": \"a\", ", "[1, 2, 3]", "42",
                              "{ \"version\": 1 }", "{ \"assets\": { \"name\": \"a\", \"file\": \"a.png\" } }" })
    {
        const auto manifest = ui::Manifest::parse (text);
        EXPECT_TRUE (manifest.assets.empty()) << text;
        EXPECT_EQ (manifest.indexOf ("a"), -1) << text;
        EXPECT_EQ (manifest.vu.radius, 0.0f) << text;
    }
}

TEST (Manifest, ReadsEveryFieldAndDefaults)
{
    const auto manifest = ui::Manifest::parse (withAssets (
        R"({ "name": "led.red.on", "file": "led_red_on@2x.png", "x": -6, "y": -7, "w": 26, "h": 27, "frames": 3, "anchor": "control" },
           { "name": "bare", "file": "bare.png" })"));

    ASSERT_EQ (manifest.assets.size(), 2u);
    const auto& led = manifest.assets[0];
    EXPECT_EQ (led.name, "led.red.on");
    EXPECT_EQ (led.file, "led_red_on@2x.png");
    EXPECT_EQ (led.anchor, "control");
    EXPECT_EQ (led.x, -6);
    EXPECT_EQ (led.y, -7);
    EXPECT_EQ (led.w, 26);
    EXPECT_EQ (led.h, 27);
    EXPECT_EQ (led.frames, 3);

    const auto& bare = manifest.assets[1];
    // The second entry gives only a name and a file, so these are the defaults: anchor "module",
    // zero offset and size, one frame.
    EXPECT_EQ (bare.anchor, "module");
    EXPECT_EQ (bare.x, 0);
    EXPECT_EQ (bare.w, 0);
    EXPECT_EQ (bare.frames, 1);
}

TEST (Manifest, FramesBelowTwoAreStoredAsOne)
{
    const auto manifest = ui::Manifest::parse (withAssets (
        R"({ "name": "zero", "file": "z.png", "frames": 0 },
           { "name": "negative", "file": "n.png", "frames": -5 },
           { "name": "two", "file": "t.png", "frames": 2 })"));

    ASSERT_EQ (manifest.assets.size(), 3u);
    // Both 0 and -5 come out as 1; 2 is the smallest count kept as written.
    EXPECT_EQ (manifest.assets[0].frames, 1);
    EXPECT_EQ (manifest.assets[1].frames, 1);
    EXPECT_EQ (manifest.assets[2].frames, 2);
}

TEST (Manifest, EntriesWithoutNameOrFileAreDroppedAndIndicesStayDense)
{
    const auto manifest = ui::Manifest::parse (withAssets (
        R"({ "name": "first", "file": "1.png" },
           { "name": "", "file": "nameless.png" },
           { "name": "fileless", "file": "" },
           { "file": "missing-name.png" },
           "not an object",
           { "name": "second", "file": "2.png" })"));

    ASSERT_EQ (manifest.assets.size(), 2u);
    EXPECT_EQ (manifest.indexOf ("first"), 0);
    // Sixth in the text but index 1, because only the entries that were kept are numbered.
    EXPECT_EQ (manifest.indexOf ("second"), 1);
    EXPECT_EQ (manifest.indexOf ("fileless"), -1);
    // An empty name finds nothing, since the nameless entry was never stored.
    EXPECT_EQ (manifest.indexOf (""), -1);
}

TEST (Manifest, DuplicateNamesFindTheFirstButBothCount)
{
    const auto manifest = ui::Manifest::parse (withAssets (
        R"({ "name": "twin", "file": "a.png", "w": 1 },
           { "name": "twin", "file": "b.png", "w": 2 },
           { "name": "after", "file": "c.png" })"));

    ASSERT_EQ (manifest.assets.size(), 3u);
    EXPECT_EQ (manifest.indexOf ("twin"), 0);
    // The second twin still occupies slot 1, so it can be reached by index but not by name.
    EXPECT_EQ (manifest.indexOf ("after"), 2);
    EXPECT_EQ (manifest.assets[1].file, "b.png");
}

TEST (Manifest, VuGeometryIsReadOnlyWhenWellFormed)
{
    const auto good = ui::Manifest::parse (withAssets ({}, R"(, "vu": { "pivot": [84.9, 119.75], "radius": 91.8, "face": [9, 9, 152, 77] })"));
    EXPECT_FLOAT_EQ (good.vu.pivot.x, 84.9f);
    EXPECT_FLOAT_EQ (good.vu.pivot.y, 119.75f);
    EXPECT_FLOAT_EQ (good.vu.radius, 91.8f);
    EXPECT_EQ (good.vu.face, juce::Rectangle<float> (9.0f, 9.0f, 152.0f, 77.0f));

    // A pivot needs two numbers and a face four; both have three here and keep their defaults,
    // while the valid radius beside them is still read.
    const auto bad = ui::Manifest::parse (withAssets ({}, R"(, "vu": { "pivot": [1, 2, 3], "face": [1, 2, 3], "radius": 5 })"));
    EXPECT_EQ (bad.vu.pivot, juce::Point<float>());
    EXPECT_TRUE (bad.vu.face.isEmpty());
    EXPECT_FLOAT_EQ (bad.vu.radius, 5.0f);

    const auto notAnObject = ui::Manifest::parse (withAssets ({}, R"(, "vu": [84.9, 119.75])"));
    EXPECT_EQ (notAnObject.vu.pivot, juce::Point<float>());
    EXPECT_EQ (notAnObject.vu.radius, 0.0f);
}
