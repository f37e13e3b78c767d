#include <gtest/gtest.h>

#include "assets/Assets.h"
#include "lookandfeel/Painting.h"
#include "lookandfeel/Rack.h"
#include "lookandfeel/ZapSliderLookAndFeel.h"

namespace
{
constexpr float kScale = 2.0f;

// A 200 x 44 horizontal fader over 0...1 with no read-out: its travel runs from 19 to 181.
struct Fader
{
    explicit Fader (ZapSliderLookAndFeel& lnf, double value)
    {
        slider.setRange (0.0, 1.0);
        slider.setLookAndFeel (&lnf);
        slider.setBounds (0, 0, 200, 44);
        slider.setValue (value, juce::dontSendNotification);
    }
    ~Fader() { slider.setLookAndFeel (nullptr); }

    juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
};

constexpr float kCy = 22.0f;

bool isSilkscreen (juce::Colour c)
{
    return lnftest::channelDistance (c, Rack::silkscreen) <= 3;
}

// Opaque pixels of an image region: these show unchanged whatever lies beneath.
auto opaqueIn (const juce::Image& image, juce::Rectangle<int> region)
{
    return [&image, region] (int x, int y) { return image.getPixelAt (region.getX() + x, region.getY() + y).getAlpha() == 255; };
}
} // namespace

// The cap rides on the value: its bitmap spans sliderPos - 19 ... + 19 and cy - 20 ... + 20.
// The track's rounded ends are the artwork's own ends, unstretched; the value line starts
// 6 points inside the track and hides under the cap at the minimum.
TEST (ZapFader, CapRidesTheValueOverAThreeSliceTrackWithTheValueLine)
{
    ui::Assets assets;
    ZapSliderLookAndFeel lnf (assets);
    const auto cap = assets.image (assets.indexOf ("fader.cap"), kScale);
    const auto track = assets.image (assets.indexOf ("fader.track"), kScale);
    ASSERT_TRUE (cap.isValid() && track.isValid());

    struct Case { double value; float sliderPos; };
    for (const auto& c : { Case { 0.0, 19.0f }, Case { 0.5, 100.0f }, Case { 1.0, 181.0f } })
    {
        SCOPED_TRACE (c.value);
        Fader fader (lnf, c.value);
        const auto painted = lnftest::paint (fader.slider, kScale);
        lnftest::save (painted, "fader-" + juce::String (c.value));

        const juce::Point<int> capAt (juce::roundToInt ((c.sliderPos - 19.0f) * kScale), juce::roundToInt ((kCy - 20.0f) * kScale));
        EXPECT_LE (lnftest::worstDifference (painted, capAt, cap, cap.getBounds(), opaqueIn (cap, cap.getBounds())), 1);
        EXPECT_GT (lnftest::worstDifference (painted, capAt.translated (2, 0), cap, cap.getBounds(), opaqueIn (cap, cap.getBounds())), 16);

        // The track box is (0, cy - 6, 200, 12), the slider's whole width: the end away from the cap is the artwork's end.
        const auto end = juce::roundToInt (8.0f * kScale);
        const auto top = juce::roundToInt ((kCy - 6.0f) * kScale);
        if (c.value > 0.5)
        {
            const juce::Rectangle<int> left (0, 0, juce::roundToInt (6.0f * kScale), track.getHeight()); // up to the line
            EXPECT_LE (lnftest::worstDifference (painted, { 0, top }, track, left, opaqueIn (track, left)), 1);
        }
        else
        {
            const juce::Rectangle<int> right (track.getWidth() - end, 0, end, track.getHeight());
            EXPECT_LE (lnftest::worstDifference (painted, { juce::roundToInt (192.0f * kScale), top }, track, right, opaqueIn (track, right)), 1);
        }

        // The value line: lit from 6 points inside the track's left end up to the cap.
        const auto row = (int) (kCy * kScale);
        int litFrom = -1, litTo = -1;
        for (int x = 0; x < painted.getWidth(); ++x)
            if (isSilkscreen (painted.getPixelAt (x, row)))
            {
                if (litFrom < 0)
                    litFrom = x;
                litTo = x;
            }
        if (c.value == 0.0)
        {
            EXPECT_EQ (litFrom, -1) << "the line lies hidden under the cap";
        }
        else
        {
            EXPECT_EQ (litFrom, (int) (6.0f * kScale));
            EXPECT_LT ((float) litTo / kScale, c.sliderPos);
            EXPECT_GT ((float) litTo / kScale, c.sliderPos - 19.0f);
            EXPECT_FALSE (isSilkscreen (painted.getPixelAt ((int) ((c.sliderPos + 20.0f) * kScale), row)));
        }
    }
}

// A track image narrower than its two 8-point ends goes in whole, stretched over the box:
// its three colour bands come out in thirds of the 200-point track.
TEST (ZapFader, ATrackTooNarrowForTwoEndsIsStretchedWhole)
{
    auto store = ui::AssetStore (ui::Manifest::parse (R"({ "assets": [
        { "name": "fader.track", "file": "t@2x.png", "w": 12, "h": 12 } ] })"),
                                 [] (const juce::String&)
                                 {
                                     juce::Image bands (juce::Image::ARGB, 24, 24, true);
                                     bands.clear ({ 0, 0, 8, 24 }, juce::Colours::red);
                                     bands.clear ({ 8, 0, 8, 24 }, juce::Colours::lime);
                                     bands.clear ({ 16, 0, 8, 24 }, juce::Colours::blue);
                                     return bands;
                                 });
    ui::Assets assets (store);
    ZapSliderLookAndFeel lnf (assets);
    Fader fader (lnf, 1.0);
    const auto painted = lnftest::paint (fader.slider, kScale);
    lnftest::save (painted, "fader-narrow-track");

    const auto row = (int) ((kCy + 4.0f) * kScale); // below the value line; no cap art here
    const auto at = [&] (float x) { return painted.getPixelAt ((int) (x * kScale), row); };
    EXPECT_EQ (at (200.0f / 6.0f), juce::Colours::red);
    EXPECT_EQ (at (100.0f), juce::Colours::lime);
    EXPECT_EQ (at (200.0f * 5.0f / 6.0f), juce::Colours::blue);
    EXPECT_EQ (painted.getPixelAt ((int) (100.0f * kScale), (int) ((kCy + 7.0f) * kScale)).getAlpha(), 0);
}

TEST (ZapFader, ThumbRadiusAndReadoutGaps)
{
    ui::Assets assets;
    ZapSliderLookAndFeel lnf (assets);
    Fader fader (lnf, 0.0);
    EXPECT_EQ (lnf.getSliderThumbRadius (fader.slider), 19);

    // Read-out to the right: 14 points between fader and LCD.
    fader.slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 18);
    auto layout = lnf.getSliderLayout (fader.slider);
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (150, 13, 50, 18));
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (19, 0, 150 - 19 - 19 - 14, 44));

    // Read-out below: 4 points above the LCD.
    fader.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 18);
    layout = lnf.getSliderLayout (fader.slider);
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (19, 0, 162, 44 - 18 - 4));
}
