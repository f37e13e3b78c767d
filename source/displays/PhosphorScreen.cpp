#include "displays/PhosphorScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui
{
namespace
{
constexpr size_t kCells = (size_t) PhosphorScreen::kWidth * (size_t) PhosphorScreen::kHeight;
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
      toneRows ((size_t) (4 * kWidth), 0),
      shadeInputs ((size_t) (5 * kWidth), 0.0f),
      shadedRow ((size_t) kWidth, 0u)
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
    constexpr int r = kBlurRadius;
    constexpr double norm = 1.0 / (2 * r + 1);
    const auto out = lit.expanded (r, kWidth, kHeight);
    if (out.isEmpty())
        return out;

    // Horizontal pass into the row scratch, edges replicated. Only the lit rows hold
    // anything, and a running sum over zeros stays exactly zero, so starting it where the
    // output can first be non-zero gives the same sums as starting at the left edge.
    // Each row's sum is a chain of dependent additions; four rows side by side keep the
    // chains apart without changing any row's order of operations.
    constexpr int kLanes = 4;
    int row = lit.top;
    for (; row + kLanes - 1 <= lit.bottom; row += kLanes)
    {
        const float* in[kLanes];
        float* o[kLanes];
        double sum[kLanes];
        for (int q = 0; q < kLanes; ++q)
        {
            in[q] = source + (row + q) * kWidth;
            o[q] = blurRows.data() + (row + q) * kWidth;
            sum[q] = 0.0;
            for (int t = -r; t <= r; ++t)
                sum[q] += in[q][std::clamp (out.left + t, 0, kWidth - 1)];
        }
        for (int j = out.left; j <= out.right; ++j)
        {
            const int entering = std::min (j + r + 1, kWidth - 1);
            const int leaving = std::max (j - r, 0);
            for (int q = 0; q < kLanes; ++q)
            {
                o[q][j] = (float) (sum[q] * norm);
                sum[q] += (double) in[q][entering] - (double) in[q][leaving];
            }
        }
    }
    for (; row <= lit.bottom; ++row)
    {
        const float* in = source + row * kWidth;
        float* o = blurRows.data() + row * kWidth;

        double sum = 0.0;
        for (int t = -r; t <= r; ++t)
            sum += in[std::clamp (out.left + t, 0, kWidth - 1)];

        for (int j = out.left; j <= out.right; ++j)
        {
            o[j] = (float) (sum * norm);
            sum += (double) in[std::min (j + r + 1, kWidth - 1)] - (double) in[std::max (j - r, 0)];
        }
    }

    // Vertical pass with running column sums, written to the destination; rows outside
    // the lit ones read as zero.
    const auto rowOf = [&] (int y) {
        return lit.containsRow (y) ? blurRows.data() + y * kWidth : zeroRow.data();
    };
    double* sums = columnSums.data();
    std::fill (sums + out.left, sums + out.right + 1, 0.0);
    for (int t = -r; t <= r; ++t)
    {
        const float* line = rowOf (std::clamp (out.top + t, 0, kHeight - 1));
        for (int j = out.left; j <= out.right; ++j)
            sums[j] += line[j];
    }

    for (int i = out.top; i <= out.bottom; ++i)
    {
        float* o = destination + i * kWidth;
        for (int j = out.left; j <= out.right; ++j)
            o[j] = (float) (sums[j] * norm);

        const float* entering = rowOf (std::min (i + r + 1, kHeight - 1));
        const float* leaving = rowOf (std::max (i - r, 0));
        for (int j = out.left; j <= out.right; ++j)
            sums[j] += (double) entering[j] - (double) leaving[j];
    }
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

void PhosphorScreen::toneIndices (const float* energies, int* indices, int count) noexcept
{
    // ToneLut::indexFor, written so that the loop vectorises: the same operations in the
    // same order, with NaN and non-positive energies sent to zero first.
    constexpr float top = (float) (ToneLut::kSize - 1);
    for (int i = 0; i < count; ++i)
    {
        const float clamped = std::min (std::max (0.0f, energies[i]), ToneLut::kMaxEnergy);
        const int index = (int) (std::sqrt (clamped / ToneLut::kMaxEnergy) * top + 0.5f);
        indices[i] = std::min (ToneLut::kSize - 1, index);
    }
}

namespace
{
// shade() on every pixel of a row, unrolled into straight float arithmetic over the row so
// that it vectorises: the same operations in the same order, so the same bytes. Pixels
// without a core or a red field come out as the halo alone, as they must.
template <bool second>
void shadeRowOf (const float* c, const float* w, const float* gl, const float* c2, const float* g2,
                 juce::uint32* out, int count) noexcept
{
    const auto toInt = [] (float value) noexcept { return (juce::uint32) (int) (255.0f * value + 0.5f); };
    for (int x = 0; x < count; ++x)
    {
        const float halo = gl[x] * (1.0f - c[x]);
        float red = c[x] + halo;
        float green = c[x] * (196.0f / 255.0f + 0.19137251f * w[x]) + halo * (154.0f / 255.0f);
        float blue = c[x] * (107.0f / 255.0f + 0.44039217f * w[x]) + halo * (46.0f / 255.0f);
        float alpha = 1.0f - (1.0f - c[x]) * (1.0f - gl[x]);
        if constexpr (second)
        {
            const float halo2 = g2[x] * (1.0f - c2[x]);
            red += c2[x] + 0.95f * halo2;
            green += 0.3f * c2[x] + 0.14f * halo2;
            blue += 0.2f * c2[x] + 0.08f * halo2;
            alpha = 1.0f - (1.0f - alpha) * (1.0f - c2[x]) * (1.0f - g2[x]);
        }
        // Limited to 1, and never less alpha than colour, so the pixel stays valid premultiplied.
        red = red > 1.0f ? 1.0f : red;
        green = green > 1.0f ? 1.0f : green;
        blue = blue > 1.0f ? 1.0f : blue;
        const float colour = std::max (std::max (red, green), blue);
        alpha = alpha > colour ? alpha : colour;
        alpha = alpha > 1.0f ? 1.0f : alpha;
        out[x] = (toInt (alpha) << 24) | (toInt (red) << 16) | (toInt (green) << 8) | toInt (blue);
    }
}
} // namespace

void PhosphorScreen::shadeRow (int count, bool second) noexcept
{
    const float* c = shadeInputs.data();
    const float* w = c + kWidth;
    const float* gl = w + kWidth;
    const float* c2 = gl + kWidth;
    const float* g2 = c2 + kWidth;
    if (second)
        shadeRowOf<true> (c, w, gl, c2, g2, shadedRow.data(), count);
    else
        shadeRowOf<false> (c, w, gl, c2, g2, shadedRow.data(), count);
}

void PhosphorScreen::toneMap (bool first, bool second, CellRect area) noexcept
{
    const auto& lut = ToneLut::get();
    constexpr float threshold = kTransparentEnergy;
    int* i1Row = toneRows.data();
    int* j1Row = i1Row + kWidth;
    int* i2Row = j1Row + kWidth;
    int* j2Row = i2Row + kWidth;
    float* c = shadeInputs.data();
    float* w = c + kWidth;
    float* gl = w + kWidth;
    float* c2 = gl + kWidth;
    float* g2 = c2 + kWidth;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = area.top; y <= area.bottom; ++y)
    {
        const int base = y * kWidth;
        // An inactive field reads as black, whatever its buffers still hold.
        const float* e1 = first ? primary.data() + base : zeroRow.data();
        const float* h1 = first ? blurredPrimary.data() + base : zeroRow.data();
        const float* e2 = second ? secondary.data() + base : zeroRow.data();
        const float* h2 = second ? blurredSecondary.data() + base : zeroRow.data();
        const auto dark = [&] (int x) {
            return e1[x] < threshold && h1[x] < threshold && e2[x] < threshold && h2[x] < threshold;
        };

        // The image is clear before a render, so only the stretch of the row between its
        // first and last lit pixel needs shading.
        int left = area.left, right = area.right;
        while (left <= right && dark (left))
            ++left;
        while (right > left && dark (right))
            --right;
        if (left > right)
            continue;
        const int span = right - left + 1;
        const float* e1Row = e1 + left;
        const float* h1Row = h1 + left;
        const float* e2Row = e2 + left;
        const float* h2Row = h2 + left;

        toneIndices (e1Row, i1Row, span);
        toneIndices (h1Row, j1Row, span);
        for (int x = 0; x < span; ++x)
        {
            c[x] = lut.core[(size_t) i1Row[x]];
            w[x] = lut.white[(size_t) i1Row[x]];
            gl[x] = lut.glow[(size_t) j1Row[x]];
        }
        if (second)
        {
            toneIndices (e2Row, i2Row, span);
            toneIndices (h2Row, j2Row, span);
            for (int x = 0; x < span; ++x)
            {
                c2[x] = lut.core[(size_t) i2Row[x]];
                g2[x] = lut.glow[(size_t) j2Row[x]];
            }
        }
        shadeRow (span, second);

        // A PixelARGB in memory is its 0xAARRGGBB in native byte order.
        auto* line = reinterpret_cast<juce::uint32*> (pixels.getLinePointer (y)) + left;
        const auto* shaded = shadedRow.data();
        for (int x = 0; x < span; ++x)
        {
            // All four below the threshold is their largest below it (energies are never
            // NaN), which vectorises.
            const float brightest = std::max (std::max (e1Row[x], h1Row[x]), std::max (e2Row[x], h2Row[x]));
            const juce::uint32 keep = brightest < threshold ? 0u : 0xffffffffu;
            line[x] = shaded[x] & keep;
        }
    }
}
} // namespace ui
