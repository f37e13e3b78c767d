#include "displays/PhosphorScreen.h"

#include "displays/PhosphorKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ui
{
namespace
{
constexpr size_t kCells = (size_t) PhosphorScreen::kWidth * (size_t) PhosphorScreen::kHeight;
static_assert (PhosphorScreen::kBlurRadius == phosphor::kBlurRadius, "the screen's halo is the kernels' blur");
// The kernels scale energies into the table by the inverse of its range, exact for a power of two.
static_assert (PhosphorScreen::ToneLut::kMaxEnergy == 16.0f, "the tone range is a power of two");
} // namespace

PhosphorScreen::ToneLut::ToneLut()
{
    for (int i = 0; i < kSize; ++i)
    {
        const double t = (double) i / (double) (kSize - 1);
        const double x = (double) kMaxEnergy * t * t;
        const double shaped = x > 0.0 ? std::pow (x, 0.6) : 0.0;
        core[(size_t) i] = x > 0.0 ? (float) (1.0 - std::exp (-3.0 * shaped)) : 0.0f;
        glow[(size_t) i] = x > 0.0 ? (float) (0.7 * (1.0 - std::exp (-5.0 * shaped))) : 0.0f;
        white[(size_t) i] = (float) (1.0 - std::exp (-1.2 * std::max (x - 0.6, 0.0)));
    }

    // The index never falls as the energy rises, and positive floats order as their bits.
    const auto energyOf = [] (std::uint32_t bits) {
        float energy;
        std::memcpy (&energy, &bits, sizeof (energy));
        return energy;
    };
    std::uint32_t dark = 0, lit = 0; // the bits of 0 and of the top of the range
    const auto top = kMaxEnergy;
    std::memcpy (&lit, &top, sizeof (lit));
    while (lit - dark > 1)
    {
        const auto middle = dark + (lit - dark) / 2;
        (indexFor (energyOf (middle)) > 0 ? lit : dark) = middle;
    }
    firstStep = energyOf (lit);

    while (whiteStart < kSize && white[(size_t) whiteStart] == 0.0f)
        ++whiteStart;
}

const PhosphorScreen::ToneLut& PhosphorScreen::ToneLut::get()
{
    static const ToneLut lut;
    return lut;
}

int PhosphorScreen::ToneLut::indexFor (float energy) noexcept
{
    if (! (energy > 0.0f)) // also catches NaN
        return 0;
    const float clamped = std::min (energy, kMaxEnergy);
    return std::min (kSize - 1, (int) (std::sqrt (clamped / kMaxEnergy) * (float) (kSize - 1) + 0.5f));
}

PhosphorScreen::PhosphorScreen (bool isDualScreen)
    : secondary (isDualScreen ? kWidth : 1, isDualScreen ? kHeight : 1),
      dual (isDualScreen),
      image (juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType()),
      primaryHalo (kWidth, kHeight),
      secondaryHalo (isDualScreen ? kWidth : 1, isDualScreen ? kHeight : 1),
      zeroRow ((size_t) kWidth, 0.0f),
      drawnRows ((size_t) kHeight)
{
    ToneLut::get();
}

void PhosphorScreen::fade (float dt) noexcept
{
    primary.fade (dt);
    if (dual)
        secondary.fade (dt);
}

bool PhosphorScreen::isActive (const PhosphorField& field) const noexcept
{
    // A field swapped for one of another size is never blurred past its end.
    return field.isVisible() && field.getWidth() == kWidth && field.getHeight() == kHeight;
}

CellRect PhosphorScreen::cellsOfNextRender() const noexcept
{
    CellRect cells;
    if (isActive (primary))
        cells = primary.getLitCells().expanded (2 * kBlurRadius, kWidth, kHeight);
    if (dual && isActive (secondary))
        cells = cells.unitedWith (secondary.getLitCells().expanded (2 * kBlurRadius, kWidth, kHeight));
    return cells;
}

void PhosphorScreen::clearPixels() noexcept
{
    if (drawnPixels.isEmpty())
        return;
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = drawnPixels.top; y <= drawnPixels.bottom; ++y)
    {
        auto& drawn = drawnRows[(size_t) y];
        if (! drawn.isEmpty())
            std::memset (pixels.getLinePointer (y) + drawn.first * pixels.pixelStride, 0,
                         (size_t) (drawn.length() * pixels.pixelStride));
        drawn = {};
    }
    drawnPixels = {};
}

void PhosphorScreen::boxBlur (const float* source, float* destination) noexcept
{
    primaryHalo.blurOnce (source, destination);
}

void PhosphorScreen::render() noexcept
{
    dirty = false;
    // The frames' fades since the last render, paid in one pass over the cells.
    primary.settle();
    secondary.settle();

    const bool first = isActive (primary);
    const bool second = dual && isActive (secondary);

    if (! first && ! second)
    {
        clearPixels();
        content = false;
        return;
    }

    ++renderCount;
    content = true;

    // The twice-blurred rectangle holds the raw one, so it bounds everything lit.
    CellRect blurredFirst, blurredSecond;
    if (first)
        blurredFirst = primaryHalo.start (primary.data(), primary.getRowSpans(), primary.getLitCells());
    if (second)
        blurredSecond = secondaryHalo.start (secondary.data(), secondary.getRowSpans(), secondary.getLitCells());
    const auto area = blurredFirst.unitedWith (blurredSecond);

    clearPixels();
    toneMap (first, second, blurredFirst, blurredSecond, area);
    drawnPixels = area;
}

void PhosphorScreen::toneMap (bool first, bool second, CellRect blurredFirst, CellRect blurredSecond,
                              CellRect area) noexcept
{
    const auto& lut = ToneLut::get();
    const phosphor::ToneTables tables { lut.core.data(), lut.glow.data(), lut.white.data(), ToneLut::kSize,
                                        ToneLut::kMaxEnergy, lut.firstStep, lut.whiteStart };
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    const BlurRow dark { zeroRow.data(), {} };
    for (int y = area.top; y <= area.bottom; ++y)
    {
        const int base = y * kWidth;
        // An inactive field reads as black, whatever its buffers still hold; each blur is
        // asked for exactly its own rows, top to bottom.
        const BlurRow e1 = first ? BlurRow { primary.data() + base, primary.getRowSpans()[y] } : dark;
        const BlurRow h1 = first && blurredFirst.containsRow (y) ? primaryHalo.nextRow() : dark;
        const BlurRow e2 = second ? BlurRow { secondary.data() + base, secondary.getRowSpans()[y] } : dark;
        const BlurRow h2 = second && blurredSecond.containsRow (y) ? secondaryHalo.nextRow() : dark;
        // Outside the four spans every energy is zero and the pixel stays clear.
        const auto lit = e1.span.unitedWith (h1.span).unitedWith (e2.span).unitedWith (h2.span);
        if (lit.isEmpty())
            continue;
        drawnRows[(size_t) y] = lit;
        // A PixelARGB in memory is its 0xAARRGGBB in native byte order.
        auto* line = reinterpret_cast<juce::uint32*> (pixels.getLinePointer (y)) + lit.first;
        phosphor::toneMapRow (tables, { e1.cells + lit.first, h1.cells + lit.first, e2.cells + lit.first,
                                        h2.cells + lit.first, lit.length(), second, kTransparentEnergy, line });
    }
}
} // namespace ui
