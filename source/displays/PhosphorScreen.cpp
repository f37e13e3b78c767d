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
      blurredPrimary (kCells, 0.0f),
      blurredSecondary (isDualScreen ? kCells : 0, 0.0f),
      blurRows (kCells, 0.0f),
      columnSums ((size_t) kWidth, 0.0),
      zeroRow ((size_t) kWidth, 0.0f),
      rowScratch ((size_t) (phosphor::kBlurRowsScratch * kWidth), 0.0)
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

void PhosphorScreen::clearPixels (CellRect area) noexcept
{
    if (area.isEmpty())
        return;
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const auto bytes = (size_t) ((area.right - area.left + 1) * pixels.pixelStride);
    for (int y = area.top; y <= area.bottom; ++y)
        std::memset (pixels.getLinePointer (y) + area.left * pixels.pixelStride, 0, bytes);
}

void PhosphorScreen::boxBlur (const float* source, float* destination) noexcept
{
    blurRegion (source, destination, CellRect::whole (kWidth, kHeight));
}

CellRect PhosphorScreen::blurRegion (const float* source, float* destination, CellRect lit) noexcept
{
    const auto out = lit.expanded (kBlurRadius, kWidth, kHeight);
    if (out.isEmpty())
        return out;

    // Only the lit rows hold anything; the vertical pass reads the others as zero.
    phosphor::blurRows (source, blurRows.data(), rowScratch.data(), kWidth, lit.top, lit.bottom, out.left, out.right);
    for (int y = 0; y < kHeight; ++y)
        rowAt[(size_t) y] = lit.containsRow (y) ? blurRows.data() + y * kWidth : zeroRow.data();
    phosphor::blurColumns (rowAt.data(), destination, columnSums.data(), kWidth, kHeight, out.top, out.bottom, out.left,
                           out.right);
    return out;
}

void PhosphorScreen::blurTwice (const PhosphorField& field, std::vector<float>& blurred, CellRect& blurredCells) noexcept
{
    for (int row = blurredCells.top; row <= blurredCells.bottom; ++row)
        std::fill_n (blurred.data() + row * kWidth + blurredCells.left, blurredCells.right - blurredCells.left + 1, 0.0f);

    const auto once = blurRegion (field.data(), blurred.data(), field.getLitCells());
    blurredCells = blurRegion (blurred.data(), blurred.data(), once);
}

void PhosphorScreen::render() noexcept
{
    dirty = false;

    const bool first = isActive (primary);
    const bool second = dual && isActive (secondary);

    if (! first && ! second)
    {
        if (content)
            clearPixels (drawnPixels);
        drawnPixels = {};
        content = false;
        return;
    }

    ++renderCount;
    content = true;

    // The twice-blurred rectangle holds the raw one, so it bounds everything lit.
    CellRect area;
    if (first)
    {
        blurTwice (primary, blurredPrimary, blurredPrimaryCells);
        area = area.unitedWith (blurredPrimaryCells);
    }
    if (second)
    {
        blurTwice (secondary, blurredSecondary, blurredSecondaryCells);
        area = area.unitedWith (blurredSecondaryCells);
    }

    clearPixels (drawnPixels);
    toneMap (first, second, area);
    drawnPixels = area;
}

void PhosphorScreen::toneMap (bool first, bool second, CellRect area) noexcept
{
    const auto& lut = ToneLut::get();
    const phosphor::ToneTables tables { lut.core.data(), lut.glow.data(), lut.white.data(), ToneLut::kSize,
                                        ToneLut::kMaxEnergy, lut.firstStep };
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = area.top; y <= area.bottom; ++y)
    {
        const int base = y * kWidth;
        // An inactive field reads as black, whatever its buffers still hold.
        const float* e1 = first ? primary.data() + base : zeroRow.data();
        const float* h1 = first ? blurredPrimary.data() + base : zeroRow.data();
        const float* e2 = second ? secondary.data() + base : zeroRow.data();
        const float* h2 = second ? blurredSecondary.data() + base : zeroRow.data();
        // A PixelARGB in memory is its 0xAARRGGBB in native byte order.
        auto* line = reinterpret_cast<juce::uint32*> (pixels.getLinePointer (y)) + area.left;
        phosphor::toneMapRow (tables, { e1 + area.left, h1 + area.left, e2 + area.left, h2 + area.left,
                                        area.right - area.left + 1, second, kTransparentEnergy, line });
    }
}
} // namespace ui
