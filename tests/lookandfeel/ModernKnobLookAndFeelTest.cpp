/*
 * Checks that a rotary slider is painted as the right frame of a filmstrip, with a printed scale
 * of ticks around it. The frame arithmetic is tested alone first, then the painted knob is
 * searched for the strip frame it resembles most, which must be both the expected one and nearly
 * identical. Positions the slider itself would not pass on are handed straight to the drawing
 * method. The ticks are sampled at computed angles and radii with the artwork withheld, so no knob
 * picture can cover them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "assets/Assets.h"
#include "lookandfeel/FilmstripFrame.h"
#include "lookandfeel/ModernKnobLookAndFeel.h"
#include "lookandfeel/Rack.h"
#include "lookandfeel/Painting.h"

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
// Angles run clockwise from the top: the start is 225 degrees, at the lower left, and the end 495,
// which is 135 at the lower right. The sweep is 270 degrees with its middle straight up.
constexpr float kStart = 1.25f * kPi, kEnd = 2.75f * kPi;

// A rotary slider over 0...1 whose proportional position is its value.
struct Knob
{
    explicit Knob (ModernKnobLookAndFeel& lnf, int width, int height, double value = 0.0)
    {
        slider.setRange (0.0, 1.0);
        slider.setRotaryParameters (kStart, kEnd, true);
        slider.setLookAndFeel (&lnf);
        slider.setBounds (0, 0, width, height);
        slider.setValue (value, juce::dontSendNotification);
    }
    // The look-and-feel belongs to the test and is only borrowed, so the slider lets go of it
    // before it is destroyed.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
};

// The frame of the strip whose pixels the painted knob carries inside a disc of 24 points
// (clear of the ticks). Returns the frame and how far the best match is off.
std::pair<int, int> shownFrame (const juce::Image& painted, const juce::Image& strip, int frames, float knob,
                                juce::Point<float> centre, float scale)
{
    // The frames are stacked from top to bottom, so frame f starts at row f * frameHeight.
    const auto frameHeight = strip.getHeight() / frames;
    // Top left corner of the centred frame in device pixels. A 72-point knob in a 75 x 100 slider
    // at scale 2 gives (37.5 - 36) * 2 = 3 across and (50 - 36) * 2 = 28 down.
    const juce::Point<int> at (juce::roundToInt ((centre.x - knob / 2.0f) * scale),
                               juce::roundToInt ((centre.y - knob / 2.0f) * scale));
    const auto half = (float) frameHeight / 2.0f, radius = 24.0f * scale;
    // Measures from pixel centres, hence the 0.5. The one half-height serves both axes, so the
    // frames must be square.
    const auto inDisc = [=] (int x, int y) { return juce::square ((float) x + 0.5f - half) + juce::square ((float) y + 0.5f - half) < radius * radius; };

    // The largest possible channel difference is 255, so starting at 256 lets the first frame
    // replace the -1. On a tie the earlier frame stays, because only a smaller difference wins.
    std::pair<int, int> best { -1, 256 };
    for (int f = 0; f < frames; ++f)
    {
        const auto off = lnftest::worstDifference (painted, at, strip, { 0, f * frameHeight, strip.getWidth(), frameHeight }, inDisc);
        if (off < best.second)
            best = { f, off };
    }
    return best;
}
} // namespace

TEST (FilmstripFrame, RoundsToTheNearestFrameAndClamps)
{
    struct Case { int frames; float position; int frame; };
    // With 128 frames the last index is 127, so 0.5 gives 63.5 and rounds up to 64, and 0.25 gives
    // 31.75 and rounds to 32. NaN must give frame 0, and so must a strip of one frame or none.
    const Case cases[] = {
        { 128, 0.0f, 0 }, { 128, 1.0f, 127 }, { 128, 0.5f, 64 }, { 128, 0.25f, 32 },
        { 128, -0.3f, 0 }, { 128, 1.7f, 127 }, { 128, std::numeric_limits<float>::quiet_NaN(), 0 },
        { 128, std::numeric_limits<float>::infinity(), 127 }, { 1, 0.8f, 0 }, { 0, 0.8f, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::filmstripFrame (c.frames, c.position), c.frame) << c.frames << " frames at " << c.position;
}

// The painted knob is exactly one frame of the right strip, centred and on the pixel grid,
// on a 2x and on a 1x screen.
TEST (ModernKnob, PaintsTheFrameOfTheValueFromTheStripOfItsSize)
{
    ui::Assets assets;
    ModernKnobLookAndFeel lnf (assets);

    struct Case { int width, height; double value; float scale; const char* strip; int frame; };
    // The sizes pin the switch between strips: a shorter side of 75 takes the 72-point strip, one
    // of 76 already takes the 80-point strip. That frame then overhangs the slider by 2 points on
    // each side, but the compared disc stays well inside. The value 0.75 gives 95.25, so frame 95.
    const Case cases[] = {
        { 75, 100, 0.0, 2.0f, "knob.72.strip", 0 },   { 75, 100, 1.0, 2.0f, "knob.72.strip", 127 },
        { 75, 100, 0.5, 2.0f, "knob.72.strip", 64 },  { 76, 76, 0.25, 2.0f, "knob.80.strip", 32 },
        { 76, 76, 1.0, 2.0f, "knob.80.strip", 127 },  { 90, 80, 0.5, 1.0f, "knob.80.strip", 64 },
        { 75, 100, 0.75, 1.0f, "knob.72.strip", 95 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + " at " + juce::String (c.value) + " scale " + juce::String (c.scale));
        Knob knob (lnf, c.width, c.height, c.value);
        const auto painted = lnftest::paint (knob.slider, c.scale);
        lnftest::save (painted, "knob-" + juce::String (c.width) + "x" + juce::String (c.height) + "-" + juce::String (c.value) + "-x" + juce::String (c.scale));

        const auto index = assets.indexOf (c.strip);
        const auto* info = assets.info (index);
        ASSERT_NE (info, nullptr);
        // Fetched for the same scale as the painting, so that strip pixels and painted pixels can
        // be compared one to one.
        const auto strip = assets.image (index, c.scale);
        const auto [frame, off] = shownFrame (painted, strip, info->frames, (float) info->w,
                                              { (float) c.width / 2.0f, (float) c.height / 2.0f }, c.scale);
        EXPECT_EQ (frame, c.frame);
        // The best match alone could still be a poor one. This limit also catches a knob that is
        // blurred, shifted or tinted.
        EXPECT_LE (off, 2);
    }
}

TEST (ModernKnob, PositionsOutsideTheRangeClampAndNanShowsTheFirstFrame)
{
    ui::Assets assets;
    ModernKnobLookAndFeel lnf (assets);
    Knob knob (lnf, 75, 100);
    const auto index = assets.indexOf ("knob.72.strip");
    const auto strip = assets.image (index, 2.0f);

    struct Case { float position; int frame; };
    for (const auto& c : { Case { std::numeric_limits<float>::quiet_NaN(), 0 }, Case { -2.0f, 0 }, Case { 1.5f, 127 } })
    {
        // 75 x 100 points at scale 2.
        juce::Image painted (juce::Image::ARGB, 150, 200, true);
        {
            juce::Graphics g (painted);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            // Called directly because the slider keeps its value inside its range, so painting it
            // normally would not produce these positions.
            lnf.drawRotarySlider (g, 0, 0, 75, 100, c.position, kStart, kEnd, knob.slider);
        }
        const auto [frame, off] = shownFrame (painted, strip, 128, 72.0f, { 37.5f, 50.0f }, 2.0f);
        EXPECT_EQ (frame, c.frame) << c.position;
        EXPECT_LE (off, 2);
    }
}

// Without its strip the knob still prints its scale: eleven ticks from start to end, the
// first, middle and last longer and brighter, all sized with the knob.
TEST (ModernKnob, PrintsElevenTicksScaledWithTheKnobEvenWithoutArtwork)
{
    // The manifest is the real one, but each picture comes back null, which leaves only the ticks
    // to be drawn.
    auto blind = lnftest::storeWith ([] (const juce::String&) { return juce::Image(); });
    ui::Assets assets (blind);
    ModernKnobLookAndFeel lnf (assets);
    // Four pixels to the point keep samples that lie 0.3 of a point from a tick's end more than
    // one pixel away from it.
    constexpr float scale = 4.0f;

    struct Case { int width, height; bool tinted; float k; };
    // The factor k stretches the tick radii, which are given for a 72-point knob: for the 80-point
    // one, radius 30 becomes 33.3.
    for (const auto& c : { Case { 75, 100, false, 1.0f }, Case { 76, 76, true, 80.0f / 72.0f } })
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        Knob knob (lnf, c.width, c.height);
        const auto colour = c.tinted ? juce::Colour (0xFF20E0A0) : Rack::silkscreen;
        if (c.tinted)
            knob.slider.setColour (juce::Slider::rotarySliderOutlineColourId, colour);
        const auto painted = lnftest::paint (knob.slider, scale);
        lnftest::save (painted, "knob-ticks-" + juce::String (c.width) + "x" + juce::String (c.height));

        const juce::Point<float> centre ((float) c.width / 2.0f, (float) c.height / 2.0f);
        const auto at = [&] (float angle, float radius)
        {
            // Sine and negative cosine turn a clockwise angle from the top into x and y, with y
            // growing downwards. The result is in device pixels, and the cast picks the pixel that
            // contains the point.
            const auto p = (centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * (radius * c.k)) * scale;
            return painted.getPixelAt ((int) p.x, (int) p.y);
        };

        for (int i = 0; i <= 10; ++i)
        {
            // Ten steps over 270 degrees put the ticks 27 degrees apart; ticks 0, 5 and 10 are the
            // major ones.
            const auto angle = kStart + (float) i / 10.0f * (kEnd - kStart);
            const bool major = i % 5 == 0;
            const auto middle = at (angle, 30.0f);
            EXPECT_EQ (middle.getAlpha(), major ? 0xFF : 0xA6) << "tick " << i;
            // The alpha was checked just above, so it is forced to full here and only the colour
            // counts. The 2 allows for rounding in half-transparent pixels.
            EXPECT_LE (lnftest::channelDistance (middle.withAlpha ((juce::uint8) 0xFF), colour), 2) << "tick " << i;
            // Major ticks reach from 27 to 33, minor ones only from 28 to 32.
            EXPECT_EQ (at (angle, 32.7f).getAlpha() > 0x80, major) << "tick " << i;
            EXPECT_EQ (at (angle, 27.3f).getAlpha() > 0x80, major) << "tick " << i;
            EXPECT_EQ (at (angle, 34.0f).getAlpha(), 0) << "tick " << i;
            EXPECT_EQ (at (angle, 26.0f).getAlpha(), 0) << "tick " << i;
            // Between two ticks the panel shows through.
            if (i < 10)
            {
                // A twentieth of the sweep is half a step, 13.5 degrees, which lands midway
                // between two ticks. Tick 10 has no neighbour after it.
                EXPECT_EQ (at (angle + 0.05f * (kEnd - kStart), 30.0f).getAlpha(), 0) << "after tick " << i;
            }
        }
    }
}
