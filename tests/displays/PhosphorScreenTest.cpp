/*
 * Checks the phosphor screen from its tone table up to finished pictures, by depositing energy,
 * rendering, and reading pixels back from the image. Energy goes into a field at normalised
 * positions, fade lets it decay, and render blurs and tone-maps it into a premultiplied ARGB
 * image. Fields and image are separate states, so a change to a field shows only after the next
 * render. Many expectations are exact, because a dark cell must stay exactly black and the halo
 * has a fixed reach. The expected numbers follow from a 7 x 7 box blur applied twice, a table
 * indexed by the square root of energy, and a half-life of 0.06 seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "displays/PhosphorScreen.h"
#include "support/AllocationCounter.h"

namespace
{
using Screen = ui::PhosphorScreen;
using Lut = ui::PhosphorScreen::ToneLut;
constexpr int kW = Screen::kWidth;
constexpr int kH = Screen::kHeight;
// Cells lie row after row, so the cell at a column and row is element row * kW + column of a
// buffer this long.
constexpr int kCells = kW * kH;

// The stored, premultiplied pixel.
juce::PixelARGB raw (const juce::Image& image, int x, int y)
{
    // The cast holds only for ARGB images, and x and y must lie inside the image. The pixel is
    // returned by value because the mapping ends with this function.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
}

// Counts every pixel with any alpha at all, so the faintest edge of a halo weighs as much as a
// solid core.
int opaquePixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += raw (image, x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}

bool validPremultiplied (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = raw (image, x, y);
            // Premultiplied colour is already scaled by alpha, so no channel may exceed it: red
            // 101 at alpha 100 would be invalid.
            if (p.getRed() > p.getAlpha() || p.getGreen() > p.getAlpha() || p.getBlue() > p.getAlpha())
                return false;
        }
    return true;
}

// Deposits at the centre of one cell, so it lands whole.
void hit (ui::PhosphorField& field, int column, int row, float energy)
{
    // Column 160 becomes 160.5 / kW, the middle of that cell. Without the half, the energy would
    // be shared with neighbouring cells, and tests that count lit pixels or compare single cells
    // would no longer hold.
    field.deposit ((column + 0.5f) / kW, (row + 0.5f) / kH, energy);
}

// The start value 0.0 is a double, so the whole sum runs in double. With 0.0f the rounding over
// tens of thousands of cells could exceed the tolerances used below.
double sum (const std::vector<float>& v) { return std::accumulate (v.begin(), v.end(), 0.0); }
} // namespace

TEST (PhosphorToneLut, CurvesRiseFromBlackAndSaturate)
{
    const auto& lut = Lut::get();
    // Exact zeros, since entry 0 is what a dark cell looks up and it must add no light.
    EXPECT_EQ (lut.core[0], 0.0f);
    EXPECT_EQ (lut.glow[0], 0.0f);
    EXPECT_EQ (lut.white[0], 0.0f);
    EXPECT_GT (lut.core[1], 0.0f);
    EXPECT_GT (lut.glow[1], 0.0f);

    for (int i = 1; i < Lut::kSize; ++i)
    {
        // Equal neighbours are allowed: white stays at 0 over its first entries, and the curves
        // flatten out as they saturate.
        ASSERT_GE (lut.core[(size_t) i], lut.core[(size_t) i - 1]) << i;
        ASSERT_GE (lut.glow[(size_t) i], lut.glow[(size_t) i - 1]) << i;
        ASSERT_GE (lut.white[(size_t) i], lut.white[(size_t) i - 1]) << i;
    }
    // Entry i stands for energy (i / 256) squared, so entry 1024 is energy 16. The white curve
    // counts from 0.6, hence the 15.4 two lines down.
    EXPECT_NEAR (lut.core[1024], 1.0f - std::exp (-3.0f * std::pow (16.0f, 0.6f)), 1e-6f);
    EXPECT_NEAR (lut.glow[1024], 0.7f, 1e-4f);
    EXPECT_NEAR (lut.white[1024], 1.0f - std::exp (-1.2f * 15.4f), 1e-6f);
    // Whitening starts only above 0.6: entry 198 is x = 0.598.
    EXPECT_EQ (lut.white[198], 0.0f);
    // Entry 200 is (200 / 256) squared, or 0.610, just past the threshold.
    EXPECT_GT (lut.white[200], 0.0f);
}

TEST (PhosphorToneLut, IndexFollowsTheSquareRootAndClampsAtSixteen)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float energy;
        int index;
    };
    // The index is 256 times the square root of the energy: 16 / 1024 / 1024 has the root 1 / 256
    // and gives 1, and 4 gives 512. Negative energies and NaN must land on 0 and infinity on 1024,
    // or the lookup would leave the table.
    for (const auto& c : { Case { 0.0f, 0 }, Case { -3.0f, 0 }, Case { nan, 0 }, Case { -inf, 0 }, Case { 1.0f / 1024.0f / 1024.0f * 16.0f, 1 },
                           Case { 1.0f, 256 }, Case { 4.0f, 512 }, Case { 16.0f, 1024 }, Case { 17.0f, 1024 },
                           Case { 1.0e30f, 1024 }, Case { inf, 1024 } })
        EXPECT_EQ (Lut::indexFor (c.energy), c.index) << c.energy;

    // The first step is exactly where the index leaves 0.
    const auto step = Lut::get().firstStep;
    EXPECT_EQ (Lut::indexFor (step), 1);
    // nextafter gives the largest float below the step, which pins the threshold to a single
    // representable value.
    EXPECT_EQ (Lut::indexFor (std::nextafter (step, 0.0f)), 0);

    int last = 0;
    // Growing by a factor samples the faint energies, where the index moves fastest, as closely as
    // the bright ones. The range runs past 16 to cover the clamp.
    for (float v = 1.0e-7f; v < 40.0f; v *= 1.07f)
    {
        const int index = Lut::indexFor (v);
        ASSERT_GE (index, last) << v;
        last = index;
    }
}

TEST (PhosphorScreen, BlurSpreadsAnImpulseWithoutCreatingEnergy)
{
    Screen screen (false);
    std::vector<float> field ((size_t) kCells, 0.0f), once ((size_t) kCells), twice ((size_t) kCells);
    // 49 is the number of cells in the 7 x 7 box, so one pass leaves exactly 1 in each of them.
    field[(size_t) (80 * kW + 150)] = 49.0f;

    screen.boxBlur (field.data(), once.data());
    // One pass: a 7 x 7 square of 1/49 each.
    for (int row = 74; row <= 86; ++row)
        for (int column = 144; column <= 156; ++column)
        {
            const bool inside = std::abs (row - 80) <= 3 && std::abs (column - 150) <= 3;
            ASSERT_NEAR (once[(size_t) (row * kW + column)], inside ? 1.0f : 0.0f, 1e-6f) << row << "," << column;
        }
    EXPECT_NEAR (sum (once), 49.0, 1e-4);

    screen.boxBlur (once.data(), twice.data());
    // Two passes: a 13 x 13 pyramid, highest in the middle, same total.
    EXPECT_NEAR (sum (twice), 49.0, 1e-4);
    // Each pass spreads three cells, so two reach six. Along the row the values fall from 1 in the
    // middle to 4/7 at three cells and 1/7 at six, then to exactly 0 at seven.
    EXPECT_NEAR (twice[(size_t) (80 * kW + 150)], 1.0f, 1e-5f);
    EXPECT_GT (twice[(size_t) (80 * kW + 156)], 0.0f);
    EXPECT_EQ (twice[(size_t) (80 * kW + 157)], 0.0f);
    EXPECT_EQ (twice[(size_t) (87 * kW + 150)], 0.0f);
    EXPECT_LT (twice[(size_t) (80 * kW + 153)], twice[(size_t) (80 * kW + 150)]);

    // In place gives the same result.
    screen.boxBlur (once.data(), once.data());
    // Compared bit for bit. This has to come last, because the in-place call has overwritten the
    // one-pass result.
    EXPECT_EQ (once, twice);
}

TEST (PhosphorScreen, BlurNeverRaisesThePeakAndKeepsAFlatFieldFlat)
{
    Screen screen (false);
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> energy (0.0f, 10.0f);

    std::vector<float> noisy ((size_t) kCells);
    for (auto& v : noisy)
        v = energy (rng);
    std::vector<float> blurred ((size_t) kCells);
    screen.boxBlur (noisy.data(), blurred.data());
    // A mean cannot leave the range of its inputs, so the bounds carry no tolerance.
    for (float v : blurred)
        ASSERT_TRUE (v >= 0.0f && v <= 10.0f) << v;

    // Edges are replicated, so a flat field stays flat right into the corners.
    std::vector<float> flat ((size_t) kCells, 2.5f);
    screen.boxBlur (flat.data(), flat.data());
    for (float v : flat)
        ASSERT_NEAR (v, 2.5f, 1e-5f);

    // A hot cell leaves nothing behind on the far side of its row or column.
    std::vector<float> hot ((size_t) kCells, 0.0f);
    // A value this large would turn even a tiny relative rounding residue into something visible.
    // The cells checked below are 290 columns and 150 rows away, far beyond the six cells that two
    // passes reach.
    hot[(size_t) (10 * kW + 10)] = 1.0e6f;
    screen.boxBlur (hot.data(), hot.data());
    screen.boxBlur (hot.data(), hot.data());
    EXPECT_EQ (hot[(size_t) (10 * kW + 300)], 0.0f);
    EXPECT_EQ (hot[(size_t) (160 * kW + 10)], 0.0f);
}

TEST (PhosphorScreen, StartsBlackAndAnEmptyRenderCostsNothing)
{
    Screen screen (true);
    EXPECT_EQ (screen.getImage().getWidth(), kW);
    EXPECT_EQ (screen.getImage().getHeight(), kH);
    EXPECT_TRUE (screen.getImage().hasAlphaChannel());
    EXPECT_EQ (opaquePixels (screen.getImage()), 0);
    EXPECT_FALSE (screen.hasContent());

    screen.dirty = true;
    screen.render();
    EXPECT_FALSE (screen.dirty);
    EXPECT_FALSE (screen.hasContent());
    // Rendering a dark screen clears the dirty flag but does not count as a render.
    EXPECT_EQ (screen.getRenderCount(), 0);
}

TEST (PhosphorScreen, ADepositGlowsAmberWithAHaloAndFadesToBlack)
{
    Screen screen (false);
    hit (screen.primary, 160, 85, 1.0f);
    screen.dirty = true;
    screen.render();

    EXPECT_FALSE (screen.dirty);
    EXPECT_TRUE (screen.hasContent());
    EXPECT_EQ (screen.getRenderCount(), 1);
    EXPECT_TRUE (validPremultiplied (screen.getImage()));

    // The core: amber, red over green over blue in the phosphor's proportions.
    const auto core = raw (screen.getImage(), 160, 85);
    EXPECT_GT (core.getAlpha(), 150);
    EXPECT_GT (core.getRed(), core.getGreen());
    EXPECT_GT (core.getGreen(), core.getBlue());
    // The tolerance leaves room for the more orange halo light and for the whitening that begins
    // above energy 0.6.
    EXPECT_NEAR (core.getGreen() / (float) core.getRed(), 196.0f / 255.0f, 0.08f);

    // The halo: fainter and more orange, reaching six cells out and no further.
    const auto halo = raw (screen.getImage(), 164, 85);
    EXPECT_GT (halo.getAlpha(), 0);
    EXPECT_LT (halo.getAlpha(), core.getAlpha());
    EXPECT_LT (halo.getGreen() / (float) halo.getRed(), 0.7f);
    EXPECT_GT (raw (screen.getImage(), 166, 85).getAlpha(), 0);
    EXPECT_EQ (raw (screen.getImage(), 167, 85).getAlpha(), 0);
    EXPECT_EQ (raw (screen.getImage(), 160, 92).getAlpha(), 0);
    // Even the corners of the square must show. Two blur passes leave 1/2401 of the energy there,
    // whose root is 1/49, so indexFor puts it near entry 5, above black.
    EXPECT_EQ (opaquePixels (screen.getImage()), 13 * 13);

    // Half a second later it is gone and the next render clears the image.
    for (int frame = 0; frame < 30; ++frame)
        screen.fade (1.0f / 60.0f);
    // Half a second is about 8.3 half-lives, which would leave roughly 0.003 of the energy. The
    // exact zero shows that fade drops such a remnant instead of letting it decay on.
    EXPECT_EQ (screen.primary.getPeak(), 0.0f);
    screen.render();
    EXPECT_FALSE (screen.hasContent());
    EXPECT_EQ (opaquePixels (screen.getImage()), 0);
    // The render that only wiped the image was not counted.
    EXPECT_EQ (screen.getRenderCount(), 1);
}

TEST (PhosphorScreen, BrightnessRisesWithEnergyAndTheCoreTurnsWhite)
{
    juce::PixelARGB last (0, 0, 0, 0);
    float lastBlueShare = 0.0f;
    for (float energy : { 0.005f, 0.02f, 0.1f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f })
    {
        // A new screen for each energy, so that deposits do not add up from one step to the next.
        Screen screen (false);
        hit (screen.primary, 100, 50, energy);
        screen.render();
        const auto p = raw (screen.getImage(), 100, 50);
        EXPECT_GE (p.getAlpha(), last.getAlpha()) << energy;
        EXPECT_GE (p.getRed(), last.getRed()) << energy;
        EXPECT_GE (p.getBlue(), last.getBlue()) << energy;
        const float blueShare = p.getBlue() / (float) std::max<int> (1, p.getRed());
        // The slack absorbs the rounding of 8-bit channels, which can make the ratio dip slightly.
        EXPECT_GE (blueShare, lastBlueShare - 0.01f) << energy;
        last = p;
        lastBlueShare = blueShare;
    }
    // Full heat: towards (255, 245, 219).
    EXPECT_EQ (last.getRed(), 255);
    EXPECT_GT (last.getGreen(), 235);
    EXPECT_GT (last.getBlue(), 200);
}

TEST (PhosphorScreen, EnergiesAboveSixteenRenderLikeSixteen)
{
    // A whole screen at one energy, so that the blurred halo saturates too.
    auto renderFlat = [] (float energy) {
        auto screen = std::make_unique<Screen> (false);
        for (int row = 0; row < kH; ++row)
            for (int column = 0; column < kW; ++column)
                hit (screen->primary, column, row, energy);
        screen->render();
        return screen;
    };
    const auto at16 = renderFlat (16.0f);
    const auto at500 = renderFlat (500.0f);
    const auto at2 = renderFlat (2.0f);

    const auto p16 = raw (at16->getImage(), 50, 50);
    const auto p500 = raw (at500->getImage(), 50, 50);
    EXPECT_EQ (p16.getNativeARGB(), p500.getNativeARGB());
    // The blur replicates the edges, so a flat field stays flat and the last pixel matches the
    // middle.
    EXPECT_EQ (p16.getNativeARGB(), raw (at500->getImage(), 319, 169).getNativeARGB());
    // Guards against the equalities above holding merely because all energies look alike.
    EXPECT_NE (raw (at2->getImage(), 50, 50).getNativeARGB(), p16.getNativeARGB());
}

TEST (PhosphorScreen, DualScreenKeepsItsTwoColoursApart)
{
    Screen screen (true);
    ASSERT_TRUE (screen.isDual());
    hit (screen.primary, 80, 85, 2.0f);
    hit (screen.secondary, 240, 85, 2.0f);
    screen.render();
    EXPECT_TRUE (validPremultiplied (screen.getImage()));

    const auto amber = raw (screen.getImage(), 80, 85);
    const auto red = raw (screen.getImage(), 240, 85);
    EXPECT_GT (amber.getGreen() / (float) amber.getRed(), 0.7f);
    EXPECT_GT (red.getRed(), 200);
    EXPECT_LT (red.getGreen() / (float) red.getRed(), 0.35f);
    EXPECT_LT (red.getBlue() / (float) red.getRed(), 0.25f);
    // Nothing of either trace in between.
    EXPECT_EQ (raw (screen.getImage(), 160, 85).getAlpha(), 0);

    // Each fades on its own, and the secondary alone still renders red.
    screen.primary.clear();
    // One half-life: the secondary's energy of 2 drops to 1 and still shows. The amber pixels
    // drawn earlier are still in the image until the render below wipes them.
    screen.fade (0.06f);
    screen.render();
    EXPECT_TRUE (screen.hasContent());
    EXPECT_EQ (raw (screen.getImage(), 80, 85).getAlpha(), 0);
    const auto fainter = raw (screen.getImage(), 240, 85);
    EXPECT_LT (fainter.getGreen() / (float) fainter.getRed(), 0.35f);
    EXPECT_GT (fainter.getRed(), 100);
}

TEST (PhosphorScreen, SingleScreenIgnoresItsSecondaryField)
{
    Screen screen (false);
    // A single screen keeps a 1 x 1 secondary, so depositing into it is valid although render
    // leaves it out.
    EXPECT_EQ (screen.secondary.getWidth(), 1);
    EXPECT_EQ (screen.secondary.getHeight(), 1);
    screen.secondary.deposit (0.5f, 0.5f, 10.0f);
    screen.render();
    EXPECT_FALSE (screen.hasContent());
    EXPECT_EQ (opaquePixels (screen.getImage()), 0);
}

TEST (PhosphorScreen, AFieldOfTheWrongSizeIsNeverDrawn)
{
    Screen screen (false);
    // Assignment can replace the public field with one of another size. This one has nine cells,
    // and reading it as a full screen would run far past its end, so render has to leave it out.
    screen.primary = ui::PhosphorField (3, 3);
    screen.primary.deposit (0.5f, 0.5f, 5.0f);
    screen.render();
    EXPECT_FALSE (screen.hasContent());
}

TEST (PhosphorScreen, FramesAllocateNothing)
{
    if (! test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting needs glibc without a sanitizer";

    Screen screen (true);
    // Construction and a first render happen before the counter starts, so only the work of the
    // frames is counted.
    screen.render();

    test::ScopedAllocationCounter counter;
    for (int frame = 0; frame < 40; ++frame)
    {
        for (int i = 0; i < 200; ++i)
        {
            // Runs from 0 to just under 1 over all 40 frames, so the two traces cross the screen
            // in opposite directions and the lit area keeps changing.
            const float t = (float) (frame * 200 + i) / 8000.0f;
            screen.primary.deposit (t, 0.5f + 0.4f * std::sin (40.0f * t), 0.2f);
            screen.secondary.deposit (1.0f - t, 0.5f, 0.1f);
        }
        screen.fade (1.0f / 60.0f);
        screen.dirty = true;
        screen.render();
    }
    for (int frame = 0; frame < 60; ++frame) // down to black and the clear that follows
    {
        screen.fade (1.0f / 60.0f);
        screen.render();
    }
    EXPECT_FALSE (screen.hasContent());
    EXPECT_EQ (counter.count().allocations, 0u);
    // Frees are checked too, so a buffer allocated before the counter started and released during
    // a frame would show.
    EXPECT_EQ (counter.count().frees, 0u);
}

namespace
{
// A sweep of the beam: many small deposits along a path, as the display models make them.
template <typename Path>
void stroke (ui::PhosphorField& field, int points, float energy, Path path)
{
    // The path is sampled from 0 to 1 with both ends included. At least two points are needed, as
    // a single one would divide zero by zero.
    for (int i = 0; i < points; ++i)
    {
        const auto [x, y] = path ((float) i / (float) (points - 1));
        field.deposit (x, y, energy);
    }
}

// The screen over the black glass, as a component would paint it.
juce::Image overGlass (const juce::Image& phosphor)
{
    // The result is RGB without alpha, so it is for viewing and not for raw.
    juce::Image glass (juce::Image::RGB, phosphor.getWidth(), phosphor.getHeight(), true);
    juce::Graphics g (glass);
    g.fillAll (juce::Colours::black);
    g.setOpacity (1.0f);
    g.drawImageAt (phosphor, 0, 0);
    return glass;
}
} // namespace

TEST (PhosphorScreen, StrokesGlowWhereTheBeamWent)
{
    constexpr float pi = juce::MathConstants<float>::pi;
    Screen screen (true);

    // An older sweep, faded by two half-lives, under a fresh one.
    stroke (screen.primary, 1500, 0.08f, [&] (float t) { return std::pair { t, 0.5f + 0.3f * std::sin (2.0f * pi * t + 1.0f) }; });
    // Fading comes before the second stroke, so only the first sweep decays, its deposits from
    // 0.08 to 0.02 each.
    screen.fade (0.12f);
    stroke (screen.primary, 1500, 0.08f, [&] (float t) { return std::pair { t, 0.5f - 0.35f * std::sin (2.0f * pi * t) }; });
    // A hot diagonal and a red out-of-phase ring.
    stroke (screen.primary, 400, 0.6f, [] (float t) { return std::pair { 0.1f + 0.3f * t, 0.9f - 0.3f * t }; });
    // At t = 0 the ring passes through (0.87, 0.7), the point read back below.
    stroke (screen.secondary, 1200, 0.06f, [&] (float t) {
        return std::pair { 0.75f + 0.12f * std::cos (2.0f * pi * t), 0.7f + 0.2f * std::sin (2.0f * pi * t) };
    });
    screen.render();

    const auto& image = screen.getImage();
    EXPECT_TRUE (validPremultiplied (image));
    const auto fresh = raw (image, 80, (int) (0.15f * kH)); // the new sweep's crest at x = 0.25
    // The middle of the diagonal: t = 0.5 gives (0.25, 0.75).
    const auto hot = raw (image, (int) (0.25f * kW), (int) (0.75f * kH));
    const auto ring = raw (image, (int) (0.87f * kW), (int) (0.7f * kH));
    EXPECT_GT (fresh.getAlpha(), 150);
    EXPECT_GT (hot.getBlue(), fresh.getBlue()); // hotter, whiter
    EXPECT_LT (ring.getGreen() / (float) ring.getRed(), 0.4f);
    EXPECT_GT (ring.getRed(), 150);
    EXPECT_EQ (raw (image, 3, 3).getAlpha(), 0);

    // HALCYRA_PHOSPHOR_PNG=/some/file.png keeps the picture for a look.
    if (const char* path = std::getenv ("HALCYRA_PHOSPHOR_PNG"))
    {
        const juce::File file (juce::String::fromUTF8 (path));
        // FileOutputStream appends to an existing file, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // Low quality resampling keeps each cell a hard-edged 3 x 3 block.
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (overGlass (image).rescaled (kW * 3, kH * 3, juce::Graphics::lowResamplingQuality), out));
    }
}
