// At scale 1 the glass blits the rounded mean of each 2 x 2 block of the phosphor image,
// kept up to date where renders change it, instead of letting the framework resample the
// whole image on every paint. It must draw exactly what the framework's medium-quality
// stretch draws (tolerance 0), over artwork, frame after frame as a trace moves and fades.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "displays/PhosphorGlass.h"
#include "displays/PhosphorKernels.h"
#include "support/AllocationCounter.h"
#include "support/DispatchTargets.h"
#include "support/Pixels.h"

namespace
{
constexpr float kPi = 3.14159265f;

juce::Image underTheGlass()
{
    // Something opaque and uneven to blend over, as the bezel is.
    juce::Image image (juce::Image::ARGB, 170, 95, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f, juce::Colour (0xff604020), 170.0f, 95.0f, false));
    g.fillAll();
    return image;
}

// A sweep across part of the glass, one field or both, hot enough to whiten its core.
void sweep (ui::PhosphorField& field, float from, float to, float phase, float energy)
{
    for (int i = 0; i < 256; ++i)
    {
        const float t = (float) i / 255.0f;
        field.deposit (from + (to - from) * t, 0.5f - 0.4f * std::sin (2.0f * kPi * (2.0f * t + phase)), energy);
    }
}
} // namespace

TEST (PhosphorGlass, DrawsAtScaleOneExactlyWhatTheFrameworksResamplingDraws)
{
    // Every instruction set the halving was built for.
    test::forEachDispatchTarget ([] {
        ui::PhosphorScreen screen (true);
        ui::PhosphorGlass glass;
        const auto area = ui::phosphorGlassArea (1.0f);
        const auto background = underTheGlass();

        // The trace moves across the left half, jumps to the right half (the blocks it left
        // must go black), fades out completely, and comes back.
        for (int frame = 0; frame < 40; ++frame)
        {
            SCOPED_TRACE (frame);
            if (frame < 10)
                sweep (screen.primary, 0.05f, 0.5f, 0.05f * (float) frame, frame % 3 == 0 ? 2.0f : 0.3f);
            else if (frame < 16)
                sweep (frame % 2 == 0 ? screen.primary : screen.secondary, 0.55f, 0.95f, 0.1f * (float) frame, 0.5f);
            else if (frame >= 36)
                sweep (screen.secondary, 0.3f, 0.7f, 0.0f, 1.0f);
            screen.fade (1.0f / 30.0f);
            screen.dirty = true;

            auto viaGlass = background.createCopy();
            {
                juce::Graphics g (viaGlass);
                glass.draw (g, screen, area);
            }
            auto viaFramework = background.createCopy();
            if (screen.hasContent())
            {
                juce::Graphics g (viaFramework);
                g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
                g.drawImage (screen.getImage(), area, juce::RectanglePlacement::stretchToFit);
            }
            const auto d = test::compareImages (viaGlass, viaFramework);
            ASSERT_EQ (d.pixels, 0) << "largest difference " << d.largest;
        }
        EXPECT_TRUE (screen.hasContent());
    });
}

TEST (PhosphorGlass, AsksForTheGlassTheTraceLitAndWillLight)
{
    ui::PhosphorScreen screen (false);
    ui::PhosphorGlass glass;
    const auto background = underTheGlass();
    const auto draw = [&] {
        screen.dirty = true; // as the display marks it when it asks
        auto image = background.createCopy();
        juce::Graphics g (image);
        glass.draw (g, screen, ui::phosphorGlassArea (1.0f));
    };

    // A dot in the middle of the left half: the area holds its halo (six cells of blur,
    // three pixels) and no more than a few pixels beyond.
    screen.primary.deposit (0.25f, 0.5f, 1.0f);
    const auto first = glass.ask (screen, 1.0f);
    EXPECT_TRUE (first.contains (juce::Rectangle<int> (45 - 4, 47 - 4, 8, 8))) << first.toString();
    EXPECT_LT (first.getWidth(), 16);
    EXPECT_EQ (glass.getPendingArea(), first);
    draw();
    EXPECT_TRUE (glass.getPendingArea().isEmpty());

    // Until the paint, followed deposits widen what is pending; after it, nothing is.
    const auto second = glass.ask (screen, 1.0f);
    screen.primary.deposit (0.75f, 0.5f, 1.0f);
    const auto followed = glass.follow (screen, 1.0f);
    EXPECT_TRUE (followed.contains ({ 125 - 4, 47 - 4, 8, 8 })) << followed.toString();
    EXPECT_EQ (glass.getPendingArea(), second.getUnion (followed));
    draw();
    EXPECT_TRUE (glass.follow (screen, 1.0f).isEmpty());

    // Keeping the half-size image and the areas allocates nothing.
    {
        screen.primary.deposit (0.5f, 0.25f, 1.0f);
        screen.render();
        juce::Image half (juce::Image::ARGB, 160, 85, true, juce::SoftwareImageType());
        test::ScopedAllocationCounter counter;
        glass.ask (screen, 1.0f);
        glass.follow (screen, 1.0f);
        ui::PhosphorGlass::halve (screen.getImage(), half, screen.getDrawnCells());
        if (test::allocationCountingAvailable())
        {
            EXPECT_EQ (counter.count().allocations, 0u);
        }
        draw();
    }

    // Dark again: the next ask still covers the dots, which the paint must wipe.
    screen.primary.clear();
    const auto wipe = glass.ask (screen, 1.0f);
    EXPECT_TRUE (wipe.contains ({ 41, 43, 88, 8 })) << wipe.toString();
    draw();
    EXPECT_TRUE (glass.ask (screen, 1.0f).isEmpty());
}

TEST (PhosphorGlass, ComposesBeneathGlowAndGlassAsTheFrameworkBlendsThem)
{
    // Premultiplied pixels of every kind over an opaque picture, as the framework's
    // software renderer blends one image and then another over it; rows of every length
    // around the vector widths.
    std::minstd_rand random (7);
    const auto premultiplied = [&] (bool opaque) {
        const auto alpha = opaque ? 255 : (int) (random() % 256);
        const auto channel = [&] { return (juce::uint8) (alpha == 0 ? 0 : random() % (unsigned) (alpha + 1)); };
        const auto r = channel(), g = channel(), b = channel();
        return juce::PixelARGB ((juce::uint8) alpha, r, g, b);
    };
    test::forEachDispatchTarget ([&] {
        for (int count = 1; count <= 40; ++count)
            for (const bool glowing : { true, false })
            {
                SCOPED_TRACE (count);
                // As the images hold them: 0xAARRGGBB in native byte order.
                std::vector<juce::uint32> beneath, glow, glass, expected, composed ((size_t) count);
                for (int i = 0; i < count; ++i)
                {
                    const auto under = premultiplied (true), light = premultiplied (false), over = premultiplied (false);
                    auto p = under;
                    if (glowing)
                        p.blend (light);
                    p.blend (over);
                    beneath.push_back (under.getNativeARGB());
                    glow.push_back (light.getNativeARGB());
                    glass.push_back (over.getNativeARGB());
                    expected.push_back (p.getNativeARGB());
                }
                ui::phosphor::composeRow (beneath.data(), glowing ? glow.data() : nullptr, glass.data(), composed.data(),
                                          count);
                ASSERT_EQ (composed, expected);
            }
    });
}
