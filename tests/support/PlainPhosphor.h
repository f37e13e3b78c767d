/*
 * Builds a reference picture of the phosphor display from raw cell energies. Cells are taken from
 * a field, blurred twice into a glow, and both the sharp and the blurred energies go through the
 * tone tables of the real screen before being mixed into colour. Sizes, blur radius, threshold and
 * tables come from PhosphorScreen itself, so a change there moves both pictures, while the mixing
 * weights are written out here and have to be kept in step by hand.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <vector>

#include "displays/PhosphorScreen.h"

namespace test
{
// The phosphor screen's picture computed the plain way: both blur passes over every cell
// of the field and the tone curve over every pixel. The screen's own render must match it.
inline std::vector<float> plainBoxBlur (const std::vector<float>& in)
{
    constexpr int w = ui::PhosphorScreen::kWidth, h = ui::PhosphorScreen::kHeight, r = ui::PhosphorScreen::kBlurRadius;
    constexpr double norm = 1.0 / (2 * r + 1);
    std::vector<float> rows (in.size()), out (in.size());
    for (int y = 0; y < h; ++y)
    {
        // Starts with the window centred on x = 0. Clamping repeats the edge cell, so with r = 2
        // the window holds cells 0, 0, 0, 1, 2 and the divisor is 2r + 1 even at the borders.
        double sum = 0.0;
        for (int t = -r; t <= r; ++t)
            sum += in[(size_t) (y * w + std::clamp (t, 0, w - 1))];
        for (int x = 0; x < w; ++x)
        {
            rows[(size_t) (y * w + x)] = (float) (sum * norm);
            // Slides the window after the cell is written: the cell entering on the right is
            // added, the one leaving on the left dropped. With r = 2 at x = 0, cell 3 comes in and
            // one copy of cell 0 goes, leaving 0, 0, 1, 2, 3 for x = 1.
            sum += (double) in[(size_t) (y * w + std::min (x + r + 1, w - 1))] - (double) in[(size_t) (y * w + std::max (x - r, 0))];
        }
    }
    for (int x = 0; x < w; ++x)
    {
        // The vertical pass reads the float results of the horizontal one, so that rounding is
        // part of the expected values.
        double sum = 0.0;
        for (int t = -r; t <= r; ++t)
            sum += rows[(size_t) (std::clamp (t, 0, h - 1) * w + x)];
        for (int y = 0; y < h; ++y)
        {
            out[(size_t) (y * w + x)] = (float) (sum * norm);
            sum += (double) rows[(size_t) (std::min (y + r + 1, h - 1) * w + x)] - (double) rows[(size_t) (std::max (y - r, 0) * w + x)];
        }
    }
    return out;
}

// A field's cells when it is lit enough to be drawn, else nothing.
inline std::vector<float> visibleCells (const ui::PhosphorField& field)
{
    constexpr int w = ui::PhosphorScreen::kWidth, h = ui::PhosphorScreen::kHeight;
    // A field of another size counts as not drawn, which keeps the copy below within w * h cells.
    if (! field.isVisible() || field.getWidth() != w || field.getHeight() != h)
        return {};
    return { field.data(), field.data() + w * h };
}

// The picture of two fields' cells (an empty vector for a field that is not drawn), as
// premultiplied ARGB.
inline juce::Image plainPhosphorImage (const std::vector<float>& primary, const std::vector<float>& secondary)
{
    using Lut = ui::PhosphorScreen::ToneLut;
    constexpr int w = ui::PhosphorScreen::kWidth, h = ui::PhosphorScreen::kHeight;
    constexpr float threshold = ui::PhosphorScreen::kTransparentEnergy;
    const auto& lut = Lut::get();
    const bool second = ! secondary.empty();
    const std::vector<float> dark ((size_t) (w * h), 0.0f);
    const auto& e1 = primary.empty() ? dark : primary;
    const auto& e2 = second ? secondary : dark;
    const auto h1 = plainBoxBlur (plainBoxBlur (e1));
    const auto h2 = plainBoxBlur (plainBoxBlur (e2));
    // Rounds to the nearest step, 0.5 giving 128. It doesn't clamp, so values must already lie in
    // 0 to 1.
    const auto byte = [] (float v) { return (juce::uint8) (int) (255.0f * v + 0.5f); };

    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto k = (size_t) (y * w + x);
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            // All four energies must be low: a dark cell beside a bright one still carries glow.
            if (e1[k] < threshold && h1[k] < threshold && e2[k] < threshold && h2[k] < threshold)
            {
                pixel->setARGB (0, 0, 0, 0);
                continue;
            }
            const int i1 = Lut::indexFor (e1[k]);
            const float c = lut.core[(size_t) i1], white = lut.white[(size_t) i1];
            const float g = lut.glow[(size_t) Lut::indexFor (h1[k])];
            // Glow fills only what the core leaves free, so a full core (c = 1) has no halo.
            const float halo = g * (1.0f - c);
            float red = c + halo;
            float green = c * (196.0f / 255.0f + 0.19137251f * white) + halo * (154.0f / 255.0f);
            float blue = c * (107.0f / 255.0f + 0.44039217f * white) + halo * (46.0f / 255.0f);
            float alpha = 1.0f - (1.0f - c) * (1.0f - g);
            if (second)
            {
                const float c2 = lut.core[(size_t) Lut::indexFor (e2[k])];
                const float g2 = lut.glow[(size_t) Lut::indexFor (h2[k])];
                const float halo2 = g2 * (1.0f - c2);
                red += c2 + 0.95f * halo2;
                green += 0.3f * c2 + 0.14f * halo2;
                blue += 0.2f * c2 + 0.08f * halo2;
                alpha = 1.0f - (1.0f - alpha) * (1.0f - c2) * (1.0f - g2);
            }
            red = std::min (red, 1.0f);
            green = std::min (green, 1.0f);
            blue = std::min (blue, 1.0f);
            // Premultiplied colour may not exceed alpha. Two cores of 0.5 without glow add up to
            // red 1.0 but cover only 0.75, so alpha is raised to 1.0.
            alpha = std::min (1.0f, std::max ({ alpha, red, green, blue }));
            pixel->setARGB (byte (alpha), byte (red), byte (green), byte (blue));
        }
    return image;
}
} // namespace test
