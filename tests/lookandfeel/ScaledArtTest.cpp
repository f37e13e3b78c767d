#include <gtest/gtest.h>

#include <functional>

#include "assets/Assets.h"
#include "lookandfeel/ScaledArt.h"

namespace
{
// Art painted over a backdrop that varies in every channel, as a control at (10, 6) would.
juce::Image paintOver (float physical, const std::function<void (juce::Graphics&)>& drawArt)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (90 * physical), juce::roundToInt (50 * physical), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (physical));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2070d0), 0.0f, 0.0f, juce::Colour (0xffe09030), 90.0f,
                                             50.0f, false));
    g.fillAll();
    g.setOrigin (10, 6);
    g.setOpacity (1.0f);
    drawArt (g);
    return image;
}

int worstChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (const auto d : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue(),
                                  p.getAlpha() - q.getAlpha() })
                worst = juce::jmax (worst, std::abs (d));
        }
    return worst;
}

// Resampling into an image and blending that rounds once more than resampling in place.
constexpr int kTolerance = 2;
} // namespace

// The stereo-mode keys stretch the 31-point selector art to 36 points; the copy must look
// like the art resampled in place, at whole and fractional display scales, for every state.
TEST (ScaledArt, CopiesWhatResamplingTheArtGives)
{
    ui::Assets assets;
    ui::ScaledArt art (assets);
    for (const auto* name : { "button.selector.on", "button.selector.off", "button.selector.down", "led.amber.on" })
    {
        const auto index = assets.indexOf (name);
        ASSERT_GE (index, 0) << name;
        for (const auto physical : { 1.0f, 2.0f, 1.5f })
            for (const auto scale : { 36.0f / 31.0f, 1.0f, 0.8f })
                for (int pass = 0; pass < 2; ++pass) // made, then found
                {
                    const auto direct = paintOver (physical, [&] (juce::Graphics& g) { assets.draw (g, index, {}, scale); });
                    const auto copied = paintOver (physical, [&] (juce::Graphics& g) { art.draw (g, index, scale); });
                    EXPECT_LE (worstChannelDifference (direct, copied), kTolerance)
                        << name << " x " << scale << " at display scale " << physical << ", pass " << pass;
                }
    }
}
