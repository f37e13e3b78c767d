/*
 * Checks the real artwork against its manifest from two sides: the copies embedded in the binary
 * and the PNG files in the source folder. The first test loads each image through the store and
 * compares sizes; the second reads raw file headers, since a decoded image no longer tells its
 * file's bit depth. Both skip in a build without artwork, the second also when the folder is not
 * found.
 */
#include <gtest/gtest.h>

#include "assets/EmbeddedAssetStore.h"
#include "assets/EmbeddedResources.h"

namespace
{
// The sources' artwork folder, found by walking up from the test executable's build tree.
juce::File artworkFolder()
{
    auto dir = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    // The root folder is its own parent, which ends the climb. The empty File returned then is no
    // directory, and the caller skips on that.
    for (; dir != dir.getParentDirectory(); dir = dir.getParentDirectory())
        if (dir.getChildFile ("artwork/manifest.json").existsAsFile())
            return dir.getChildFile ("artwork");
    return {};
}

// Bit depth and colour type straight from a PNG's header chunk.
struct PngHeader
{
    bool valid = false;
    int bitDepth = 0;
    int colourType = 0;
};

PngHeader readPngHeader (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // The last byte needed is the colour type at offset 25: signature 0 to 7, chunk length 8 to
    // 11, chunk type 12 to 15, width and height 16 to 23, bit depth 24.
    if (! file.loadFileAsData (bytes) || bytes.getSize() < 26)
        return {};
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    if (data[0] != 0x89 || juce::String::fromUTF8 ((const char*) data + 12, 4) != "IHDR")
        return {};
    return { true, data[24], data[25] };
}
} // namespace

TEST (ShippedArtwork, EveryEntryIsEmbeddedAtTheSizeTheManifestImplies)
{
   #if ! HALCYRA_HAS_ARTWORK
    GTEST_SKIP() << "built without artwork";
   #endif
    ui::EmbeddedAssetStore store;
    // The totals are fixed: 44 images, and 45 embedded files with the manifest itself. Adding or
    // removing artwork means changing both, and the file count in the next test.
    ASSERT_EQ (store.size(), 44);

    const auto embedded = ui::embeddedFileNames();
    EXPECT_EQ (embedded.size(), 45);
    EXPECT_TRUE (embedded.contains ("manifest.json"));

    for (int i = 0; i < store.size(); ++i)
    {
        const auto& asset = *store.info (i);
        EXPECT_EQ (store.indexOf (asset.name), i) << asset.name; // names are unique
        EXPECT_TRUE (embedded.contains (asset.file)) << asset.file;

        const auto image = store.image (i, 2.0f);
        ASSERT_TRUE (image.isValid()) << asset.file;
        // Frames are stacked downwards at twice the manifest size, so a 10 x 10 asset with 3
        // frames is a 20 x 60 image.
        EXPECT_EQ (image.getWidth(), 2 * asset.w) << asset.file;
        EXPECT_EQ (image.getHeight(), 2 * asset.h * asset.frames) << asset.file;
        EXPECT_TRUE (image.hasAlphaChannel()) << asset.file;
    }

    EXPECT_EQ (store.info (store.indexOf ("knob.72.strip"))->frames, 128);
    EXPECT_EQ (store.info (store.indexOf ("knob.80.strip"))->frames, 128);

    const auto& vu = store.vu();
    EXPECT_FLOAT_EQ (vu.pivot.x, 84.9f);
    EXPECT_FLOAT_EQ (vu.pivot.y, 119.75f);
    EXPECT_FLOAT_EQ (vu.radius, 91.8f);
    EXPECT_EQ (vu.face, juce::Rectangle<float> (9.0f, 9.0f, 152.0f, 77.0f));
}

TEST (ShippedArtwork, EveryFileInTheFolderIsAnEightBitRgbaPngOfTheManifest)
{
   #if ! HALCYRA_HAS_ARTWORK
    GTEST_SKIP() << "built without artwork";
   #endif
    const auto folder = artworkFolder();
    if (! folder.isDirectory())
        GTEST_SKIP() << "artwork folder not beside the sources";

    ui::EmbeddedAssetStore store;
    juce::StringArray manifestFiles;
    for (int i = 0; i < store.size(); ++i)
        manifestFiles.add (store.info (i)->file);

    // Subfolders are not searched, so only images directly in the folder count.
    const auto pngs = folder.findChildFiles (juce::File::findFiles, false, "*.png");
    EXPECT_EQ (pngs.size(), 44);
    for (const auto& png : pngs)
    {
        EXPECT_TRUE (manifestFiles.contains (png.getFileName())) << png.getFileName();
        const auto header = readPngHeader (png);
        ASSERT_TRUE (header.valid) << png.getFileName();
        EXPECT_EQ (header.bitDepth, 8) << png.getFileName();
        EXPECT_EQ (header.colourType, 6) << png.getFileName(); // RGB with alpha
    }
}
