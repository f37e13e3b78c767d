/*
 * Checks the picture that stands in for a module held by the pointer: its tilt and size, its pixel
 * density, its place relative to the pointer and its switched-off look. Two of the tests take the
 * FET panel from a DualCompEditor and pass it to makeLiftedPicture, while the first tests
 * liftTransform alone. The sizes, offsets and sampled pixel expected later all follow from that
 * transform.
 */
#include <gtest/gtest.h>

#include "editor/DualCompEditor.h"
#include "lookandfeel/Unplugged.h"
#include "panels/LiftedPicture.h"
#include "processor/PluginProcessor.h"

TEST (LiftedPicture, TiltsAndEnlargesAboutTheCentre)
{
    // The matrix combines a scale of 1.03 with a turn of 1.2 degrees: 1.03 x cos 1.2 = 1.02977 and
    // 1.03 x sin 1.2 = 0.02157.
    const auto t = ui::liftTransform (190.0f, 600.0f);
    EXPECT_NEAR (t.mat00, 1.0297741f, 1e-6f);
    EXPECT_NEAR (t.mat01, 0.0215707f, 1e-6f);
    EXPECT_NEAR (t.mat10, -0.0215707f, 1e-6f);
    EXPECT_NEAR (t.mat11, 1.0297741f, 1e-6f);
    auto centre = juce::Point<float> (95.0f, 300.0f).transformedBy (t);
    EXPECT_NEAR (centre.x, 95.0f, 1e-3f);
    EXPECT_NEAR (centre.y, 300.0f, 1e-3f);
}

TEST (LiftedPicture, CoversModuleAndShadowAtTheDevicesDensity)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    ui::Assets assets;
    auto& module = editor.getFetPanel();
    const auto shadow = assets.indexOf ("fet.shadow.lifted");
    ASSERT_GE (shadow, 0);

    struct Case
    {
        int shadowAsset;
        float k, expectedScale;
        int w, h;
        juce::Point<int> offset; // of the image from the pointer, grabbed at (70, 20)
    };
    // The tilted shadow spans x from -34.5 to 249.8. Rounded outwards, with one more point on each
    // side, that is -36 to 251, so 287 wide. The grabbed point (70, 20) itself moves to (63.2,
    // 12.2), which gives the offset -36 - 63.2, about -99.
    const Case cases[] {
        { shadow, 1.0f, 1.0f, 287, 700, { -99, -50 } }, // the shadow's 262 x 672 at (-24, -24), tilted
        { shadow, 2.0f, 2.0f, 574, 1400, { -99, -50 } },
        { shadow, 1.5f, 1.5f, 431, 1050, { -99, -50 } },
        { shadow, 0.5f, 1.0f, 287, 700, { -99, -50 } }, // kept within 1..4
        { shadow, 9.0f, 4.0f, 1148, 2800, { -99, -50 } },
        { -1, 1.0f, 1.0f, 212, 624, { -74, -24 } },     // no shadow: the module alone
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.k);
        const auto picture = ui::makeLiftedPicture (module, assets, c.shadowAsset, c.k, { 70, 20 });
        EXPECT_EQ (picture.image.getImage().getWidth(), c.w);
        EXPECT_EQ (picture.image.getImage().getHeight(), c.h);
        EXPECT_DOUBLE_EQ (picture.image.getScale(), (double) c.expectedScale);
        EXPECT_EQ (picture.offsetFromMouse, c.offset);
        EXPECT_FALSE (ui::isUnplugged (module)); // only while it was captured
    }
}

TEST (LiftedPicture, ShowsTheModuleSwitchedOff)
{
    DualCompProcessor p;
    DualCompEditor editor (p);
    ui::Assets assets;
    auto& module = editor.getFetPanel();
    const auto picture = ui::makeLiftedPicture (module, assets, -1, 1.0f, { 0, 0 }).image.getImage();
    const auto live = module.createComponentSnapshot (module.getLocalBounds());

    // The meter's face: lit cream in the rack, dark in the hand.
    const juce::Point<float> face (95.0f, 91.0f);
    // The picture without a shadow starts at (-11, -12) in module coordinates, so the shift turns
    // a transformed point into a pixel: (95, 91) moves to about (90.5, 84.8) and is read at (101,
    // 97).
    const auto inPicture = face.transformedBy (ui::liftTransform (190.0f, 600.0f)) + juce::Point<float> (11.0f, 12.0f);
    const auto lifted = picture.getPixelAt (juce::roundToInt (inPicture.x), juce::roundToInt (inPicture.y));
    const auto racked = live.getPixelAt ((int) face.x, (int) face.y);
    EXPECT_GT (racked.getBrightness(), 0.6f);
    EXPECT_LT (lifted.getBrightness(), 0.5f * racked.getBrightness());
    EXPECT_EQ (lifted.getAlpha(), 255); // the faceplate is opaque in the picture too
}
