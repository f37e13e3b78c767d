/*
 * Exercises the asset store, the image decoder and the drawing code on a small made-up manifest,
 * with solid red images in place of artwork. The loader counts its calls, so caching shows up as a
 * number. The drawing tests render onto a transparent canvas and probe alpha just inside and just
 * outside the expected edges, so a shift by one device pixel fails.
 */
#include <gtest/gtest.h>

#include "assets/Assets.h"
#include "assets/EmbeddedResources.h"

namespace
{
// A manifest of three assets: a 20 x 10 single image, a three-frame 8 x 4 strip,
// and one whose file the loader does not know.
ui::Manifest threeAssets()
{
    return ui::Manifest::parse (R"({ "assets": [
        { "name": "plate", "file": "plate@2x.png", "w": 20, "h": 10 },
        { "name": "strip", "file": "strip@2x.png", "w": 8, "h": 4, "frames": 3 },
        { "name": "lost", "file": "lost@2x.png", "w": 5, "h": 5 } ] })");
}

struct CountingLoader
{
    // Shared, so that copies of the loader add to the same count the test reads, and so that the
    // const call operator can change it.
    std::shared_ptr<int> calls = std::make_shared<int> (0);

    juce::Image operator() (const juce::String& file) const
    {
        ++*calls;
        // Images are twice the manifest size: 20 x 10 becomes 40 x 20, and three stacked 8 x 4
        // frames become 16 x 24.
        if (file == "plate@2x.png")
            return solid (40, 20);
        if (file == "strip@2x.png")
            return solid (16, 24);
        return {};
    }

    static juce::Image solid (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), juce::Colours::red);
        return image;
    }
};
} // namespace

TEST (AssetStore, ImageIsFullResolutionAboveScaleOneAndACachedOneXCopyOtherwise)
{
    CountingLoader loader;
    ui::AssetStore store (threeAssets(), loader);

    const auto full = store.image (0, 2.0f);
    ASSERT_TRUE (full.isValid());
    EXPECT_EQ (full.getWidth(), 40);
    EXPECT_EQ (full.getHeight(), 20);

    const auto one = store.image (0, 1.0f);
    const auto half = store.image (0, 0.5f);
    EXPECT_EQ (one.getWidth(), 20);
    EXPECT_EQ (one.getHeight(), 10);
    EXPECT_EQ (one, half); // the same cached image, not a second resampling

    // A strip keeps its frames: w x (h * frames).
    const auto strip = store.image (1, 1.0f);
    EXPECT_EQ (strip.getWidth(), 8);
    EXPECT_EQ (strip.getHeight(), 12);
    // Anything above scale one gives the full image: 2 x 4 x 3 = 24 rows.
    EXPECT_EQ (store.image (1, 1.01f).getHeight(), 24);
}

TEST (AssetStore, EachAssetIsTriedOnceAndFailuresGiveNullImages)
{
    CountingLoader loader;
    ui::AssetStore store (threeAssets(), loader);

    for (int i = 0; i < 3; ++i)
    {
        store.image (2, 2.0f);
        store.image (2, 1.0f);
        store.image (0, 2.0f);
    }
    // Nine requests but two loads: one for the plate and one for the lost file, whose failure is
    // remembered instead of retried at either scale.
    EXPECT_EQ (*loader.calls, 2);
    EXPECT_TRUE (store.image (2, 2.0f).isNull());
    EXPECT_TRUE (store.image (2, 0.5f).isNull());

    // With three entries, 3 is the first index past the end.
    for (const int index : { -1, 3, 1000 })
        EXPECT_TRUE (store.image (index, 2.0f).isNull()) << index;

    ui::AssetStore empty (ui::Manifest::parse (""), loader);
    EXPECT_EQ (empty.size(), 0);
    EXPECT_EQ (empty.indexOf ("plate"), -1);
    EXPECT_TRUE (empty.image (0, 1.0f).isNull());
}

TEST (AssetStore, ImageBytesOfFourOrFewerAreNoImage)
{
    const unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G' };
    // Four bytes is the largest size the test's name rules out. The null pointer comes with a
    // plausible size, so a check on size alone would not catch it.
    EXPECT_TRUE (ui::decodeImageData (pngSignature, sizeof (pngSignature)).isNull());
    EXPECT_TRUE (ui::decodeImageData (nullptr, 100).isNull());

    juce::MemoryOutputStream png;
    // A real PNG goes through an encode and decode round trip, to show that the size limit does
    // not turn away a valid image.
    juce::PNGImageFormat().writeImageToStream (CountingLoader::solid (3, 2), png);
    const auto decoded = ui::decodeImageData (png.getData(), png.getDataSize());
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getWidth(), 3);
    EXPECT_EQ (decoded.getHeight(), 2);
}

TEST (Assets, SnapsHalvesAwayFromZeroOnTheDeviceGrid)
{
    EXPECT_FLOAT_EQ (ui::snapToDevicePixels (10.3f, 2.0f), 10.5f);
    EXPECT_FLOAT_EQ (ui::snapToDevicePixels (20.6f, 2.0f), 20.5f);
    // 10.25 x 2 = 20.5 is an exact half and goes up to 21, which is 10.5 after dividing by 2. The
    // negative case mirrors it: -20.5 goes to -21.
    EXPECT_FLOAT_EQ (ui::snapToDevicePixels (10.25f, 2.0f), 10.5f);
    EXPECT_FLOAT_EQ (ui::snapToDevicePixels (-10.25f, 2.0f), -10.5f);
    EXPECT_FLOAT_EQ (ui::snapToDevicePixels (3.4f, 1.0f), 3.0f);
    // A scale of zero has no grid to snap to, so the value comes back unchanged.
    EXPECT_FLOAT_EQ (ui::snapToDevicePixels (3.3f, 0.0f), 3.3f);
}

TEST (Assets, DrawLandsOnTheDevicePixelGrid)
{
    CountingLoader loader;
    ui::AssetStore store (threeAssets(), loader);
    const ui::Assets assets (store);

    // Physical scale 2: origin (10.3, 20.6) lands at (10.5, 20.5), device pixel (21, 41).
    juce::Image canvas (juce::Image::ARGB, 200, 200, true);
    {
        // The inner block ends the Graphics object before any pixel is read.
        juce::Graphics g (canvas);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        assets.draw (g, assets.indexOf ("plate"), { 10.3f, 20.6f });
    }

    // The 40 x 20 image covers columns 21 to 60 and rows 41 to 60. The probes that expect zero sit
    // one pixel beyond each of the four edges.
    EXPECT_EQ (canvas.getPixelAt (21, 41).getAlpha(), 255);
    EXPECT_EQ (canvas.getPixelAt (20, 41).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (21, 40).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (21 + 39, 41 + 19).getAlpha(), 255);
    EXPECT_EQ (canvas.getPixelAt (21 + 40, 41).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (21, 41 + 20).getAlpha(), 0);
}

TEST (Assets, DrawOfAMissingAssetDrawsNothing)
{
    CountingLoader loader;
    ui::AssetStore store (threeAssets(), loader);
    const ui::Assets assets (store);

    juce::Image canvas (juce::Image::ARGB, 64, 64, true);
    {
        juce::Graphics g (canvas);
        // Two indices outside the manifest, one entry whose image fails to load, and one name that
        // has no entry.
        for (const int index : { -1, 3, assets.indexOf ("lost"), assets.indexOf ("no.such.asset") })
            assets.draw (g, index, { 1.0f, 1.0f });
    }

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ (canvas.getPixelAt (x, y).getAlpha(), 0);
}

TEST (Assets, ScaleMultipliesOffsetAndSize)
{
    CountingLoader loader;
    ui::AssetStore store (ui::Manifest::parse (R"({ "assets": [
        { "name": "plate", "file": "plate@2x.png", "x": -2, "y": 4, "w": 20, "h": 10 } ] })"), loader);
    const ui::Assets assets (store);

    juce::Image canvas (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (canvas);
        // The offset scales with the size: x is 10 - 2 x 1.5 = 7 and y is 10 + 4 x 1.5 = 16, while
        // 20 x 10 grows to 30 x 15. The last covered pixel is therefore (36, 30).
        assets.draw (g, 0, { 10.0f, 10.0f }, 1.5f); // (7, 16) to (37, 31) at physical scale 1
    }

    EXPECT_EQ (canvas.getPixelAt (7, 16).getAlpha(), 255);
    EXPECT_EQ (canvas.getPixelAt (36, 30).getAlpha(), 255);
    EXPECT_EQ (canvas.getPixelAt (6, 16).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (37, 30).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (36, 31).getAlpha(), 0);
}
