#include <gtest/gtest.h>

#include "lookandfeel/LcdCache.h"
#include "lookandfeel/Painting.h"
#include "lookandfeel/Rack.h"

namespace
{
// An LCD painted as a component at (12, 7) would paint it.
const juce::Rectangle<int> kArea { -12, -7, 120, 50 };

struct Difference
{
    int worst = 0;      // largest channel difference
    int beyondSlack = 0; // pixels that differ by more than kSlack
};

// Compositing the window's anti-aliased rim a second time rounds it a second time: a few
// pixels at the rounded corners move by up to kCornerTolerance, all others by kSlack.
constexpr int kSlack = 2;
constexpr int kCornerTolerance = 10;
constexpr int kCornerPixels = 8;

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference diff;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto d = lnftest::channelDistance (a.getPixelAt (x, y), b.getPixelAt (x, y));
            diff.worst = juce::jmax (diff.worst, d);
            diff.beyondSlack += d > kSlack ? 1 : 0;
        }
    return diff;
}

void expectSame (const juce::Image& direct, const juce::Image& cached, const juce::String& what)
{
    const auto diff = compare (direct, cached);
    EXPECT_LE (diff.worst, kCornerTolerance) << what;
    EXPECT_LE (diff.beyondSlack, kCornerPixels) << what;
}

struct Case
{
    juce::Rectangle<float> area;
    const char* text;
    float fontHeight;
    juce::Justification justification;
    bool lit;
};

const Case kCases[] = {
    { { 0.0f, 0.0f, 62.0f, 18.0f }, "-12.5 dB", 12.0f, juce::Justification::centred, true },    // knob read-out
    { { 0.0f, 0.0f, 62.0f, 18.0f }, "-12.5 dB", 12.0f, juce::Justification::centred, false },   // unplugged
    { { 30.0f, 0.0f, 252.0f, 28.0f }, "PRESET  GENTLE GLUE *", 12.5f, juce::Justification::centredLeft, true },
    { { 0.0f, 0.0f, 40.0f, 18.0f }, "100000.0 Hz", 12.0f, juce::Justification::centred, true }, // squeezed
    { { 0.5f, 1.5f, 62.0f, 18.0f }, "4.0", 12.0f, juce::Justification::centred, true },         // half points
};
} // namespace

// What the cache copies is what drawing the window gives, at whole device scales and at a
// fractional one (drawn directly), and it follows changes of text and of scale.
TEST (LcdCache, CopiesWhatDrawingTheWindowGives)
{
    Rack::LcdCache cache;
    for (const auto scale : { 1.0f, 2.0f, 1.5f, 1.0f })
        for (const auto& c : kCases)
        {
            const auto font = Rack::monoFont (c.fontHeight);
            const auto direct = lnftest::paintOverBackdrop (scale, kArea, [&] (juce::Graphics& g) {
                Rack::drawLcd (g, c.area, c.text, font, c.justification, c.lit);
            });
            for (int pass = 0; pass < 2; ++pass) // rendered, then found
            {
                const auto cached = lnftest::paintOverBackdrop (scale, kArea, [&] (juce::Graphics& g) {
                    cache.draw (g, c.area, c.text, font, c.justification, c.lit);
                });
                expectSame (direct, cached, juce::String (c.text) + (c.lit ? " lit" : " unlit") + " at scale "
                                                + juce::String (scale) + ", pass " + juce::String (pass));
            }
        }
}

TEST (LcdCache, ANewTextIsDrawnAndOldEntriesGiveWayBeyondTheLimit)
{
    Rack::LcdCache cache;
    const auto font = Rack::monoFont (12.0f);
    const juce::Rectangle<float> area (0.0f, 0.0f, 62.0f, 18.0f);
    for (int i = 0; i < (int) Rack::LcdCache::kMaxEntries + 8; ++i)
    {
        const auto text = juce::String (i) + " %";
        const auto direct = lnftest::paintOverBackdrop (1.0f, kArea, [&] (juce::Graphics& g) {
            Rack::drawLcd (g, area, text, font, juce::Justification::centred, true);
        });
        const auto cached = lnftest::paintOverBackdrop (1.0f, kArea, [&] (juce::Graphics& g) {
            cache.draw (g, area, text, font, juce::Justification::centred, true);
        });
        expectSame (direct, cached, text);
    }
}
