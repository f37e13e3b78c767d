#include <gtest/gtest.h>

#include "assets/Assets.h"
#include "lookandfeel/ScaledArt.h"
#include "lookandfeel/Painting.h"

namespace
{
// Art painted as a control at (10, 6) would paint it.
const juce::Rectangle<int> kArea { -10, -6, 90, 50 };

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
                    const auto direct = lnftest::paintOverBackdrop (physical, kArea, [&] (juce::Graphics& g) { assets.draw (g, index, {}, scale); });
                    const auto copied = lnftest::paintOverBackdrop (physical, kArea, [&] (juce::Graphics& g) { art.draw (g, index, scale); });
                    EXPECT_LE (lnftest::worstChannelDifference (direct, copied), kTolerance)
                        << name << " x " << scale << " at display scale " << physical << ", pass " << pass;
                }
    }
}
