#include "displays/PhosphorScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui
{
namespace
{
constexpr size_t kCells = (size_t) PhosphorScreen::kWidth * (size_t) PhosphorScreen::kHeight;

juce::uint8 toByte (float value) noexcept
{
    return (juce::uint8) (int) (255.0f * value + 0.5f);
}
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
      columnSums ((size_t) kWidth, 0.0)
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

void PhosphorScreen::clearImage() noexcept
{
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < pixels.height; ++y)
        std::memset (pixels.getLinePointer (y), 0, (size_t) (pixels.width * pixels.pixelStride));
}

void PhosphorScreen::boxBlur (const float* source, float* destination) noexcept
{
    constexpr int r = kBlurRadius;
    constexpr double norm = 1.0 / (2 * r + 1);

    // Horizontal pass into the row scratch, edges replicated.
    for (int row = 0; row < kHeight; ++row)
    {
        const float* in = source + row * kWidth;
        float* out = blurRows.data() + row * kWidth;

        double sum = 0.0;
        for (int t = -r; t <= r; ++t)
            sum += in[std::clamp (t, 0, kWidth - 1)];

        for (int j = 0; j < kWidth; ++j)
        {
            out[j] = (float) (sum * norm);
            sum += (double) in[std::min (j + r + 1, kWidth - 1)] - (double) in[std::max (j - r, 0)];
        }
    }

    // Vertical pass with running column sums, written to the destination.
    const float* rows = blurRows.data();
    std::fill (columnSums.begin(), columnSums.end(), 0.0);
    for (int t = -r; t <= r; ++t)
    {
        const float* line = rows + std::clamp (t, 0, kHeight - 1) * kWidth;
        for (int j = 0; j < kWidth; ++j)
            columnSums[(size_t) j] += line[j];
    }

    for (int i = 0; i < kHeight; ++i)
    {
        float* out = destination + i * kWidth;
        for (int j = 0; j < kWidth; ++j)
            out[j] = (float) (columnSums[(size_t) j] * norm);

        const float* entering = rows + std::min (i + r + 1, kHeight - 1) * kWidth;
        const float* leaving = rows + std::max (i - r, 0) * kWidth;
        for (int j = 0; j < kWidth; ++j)
            columnSums[(size_t) j] += (double) entering[j] - (double) leaving[j];
    }
}

void PhosphorScreen::render() noexcept
{
    dirty = false;

    const bool first = isActive (primary);
    const bool second = dual && isActive (secondary);

    if (! first && ! second)
    {
        if (content)
            clearImage();
        content = false;
        return;
    }

    ++renderCount;
    content = true;

    if (first)
    {
        boxBlur (primary.data(), blurredPrimary.data());
        boxBlur (blurredPrimary.data(), blurredPrimary.data());
    }
    if (second)
    {
        boxBlur (secondary.data(), blurredSecondary.data());
        boxBlur (blurredSecondary.data(), blurredSecondary.data());
    }

    const auto& lut = ToneLut::get();
    constexpr float threshold = kTransparentEnergy;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < kHeight; ++y)
    {
        auto* line = pixels.getLinePointer (y);
        const int base = y * kWidth;

        for (int x = 0; x < kWidth; ++x)
        {
            const int k = base + x;
            const float e1 = first ? primary.data()[k] : 0.0f;
            const float h1 = first ? blurredPrimary[(size_t) k] : 0.0f;
            const float e2 = second ? secondary.data()[k] : 0.0f;
            const float h2 = second ? blurredSecondary[(size_t) k] : 0.0f;

            auto* pixel = reinterpret_cast<juce::PixelARGB*> (line + x * pixels.pixelStride);

            if (e1 < threshold && h1 < threshold && e2 < threshold && h2 < threshold)
            {
                pixel->setARGB (0, 0, 0, 0);
                continue;
            }

            // Amber core whitening where hot, over an orange halo.
            const int i1 = ToneLut::indexFor (e1);
            const float c = lut.core[(size_t) i1];
            const float w = lut.white[(size_t) i1];
            const float gl = lut.glow[(size_t) ToneLut::indexFor (h1)];
            const float halo = gl * (1.0f - c);

            float red = c + halo;
            float green = c * (196.0f / 255.0f + 0.19137251f * w) + halo * (154.0f / 255.0f);
            float blue = c * (107.0f / 255.0f + 0.44039217f * w) + halo * (46.0f / 255.0f);
            float alpha = 1.0f - (1.0f - c) * (1.0f - gl);

            if (second)
            {
                // Red trace of the out-of-phase field, drawn over the amber one.
                const float c2 = lut.core[(size_t) ToneLut::indexFor (e2)];
                const float g2 = lut.glow[(size_t) ToneLut::indexFor (h2)];
                const float halo2 = g2 * (1.0f - c2);
                red += c2 + 0.95f * halo2;
                green += 0.3f * c2 + 0.14f * halo2;
                blue += 0.2f * c2 + 0.08f * halo2;
                alpha = 1.0f - (1.0f - alpha) * (1.0f - c2) * (1.0f - g2);
            }

            red = std::min (red, 1.0f);
            green = std::min (green, 1.0f);
            blue = std::min (blue, 1.0f);
            // Never less alpha than colour, so the pixel stays valid premultiplied.
            alpha = std::min (1.0f, std::max ({ alpha, red, green, blue }));

            pixel->setARGB (toByte (alpha), toByte (red), toByte (green), toByte (blue));
        }
    }
}
} // namespace ui
