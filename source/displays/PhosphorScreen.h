#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

#include "displays/PhosphorBlur.h"
#include "displays/PhosphorField.h"

namespace ui
{
// An amber cathode-ray screen: one energy field (two on a dual screen, the second
// glowing red) that the display models deposit into and fade, turned into a
// premultiplied ARGB image by a two-pass box blur for the halo and a tone curve that
// whitens the hot core. The blurs and the tone map go down the screen together, row by
// row, so the rows in work stay in cache. Everything is allocated at construction; fade,
// deposit and render allocate nothing.
class PhosphorScreen
{
public:
    static constexpr int kWidth = 320;   // the glass is 160 x 85 units at two cells per unit
    static constexpr int kHeight = 170;
    static constexpr int kBlurRadius = 3; // 7 taps per pass
    // A pixel whose raw and blurred energies all stay below this is left transparent.
    static constexpr float kTransparentEnergy = 3.5e-6f;

    // Core, glow and white curves over energies 0..16, indexed by the square root of the
    // energy so that faint traces get fine steps.
    struct ToneLut
    {
        static constexpr int kSize = 1025;
        static constexpr float kMaxEnergy = 16.0f;

        std::array<float, kSize> core {};
        std::array<float, kSize> glow {};
        std::array<float, kSize> white {};
        // The least energy that reads past the first entry: below it every curve is black.
        float firstStep = 0.0f;
        // The first entry where the core starts to whiten: every white entry before it is 0.
        int whiteStart = 0;

        static const ToneLut& get();
        static int indexFor (float energy) noexcept;

    private:
        ToneLut();
    };

    explicit PhosphorScreen (bool dual);

    // Decays the fields in use by dt seconds.
    void fade (float dt) noexcept;

    // Refreshes the image from the fields and clears dirty.
    void render() noexcept;

    // Blurs one kWidth x kHeight field; source and destination may be the same buffer.
    void boxBlur (const float* source, float* destination) noexcept;

    const juce::Image& getImage() const noexcept { return image; }
    bool isDual() const noexcept { return dual; }
    bool hasContent() const noexcept { return content; }
    int getRenderCount() const noexcept { return renderCount; }
    // Where the image can be non-zero now, and where it can be after the next render of
    // the fields as they stand (the lit cells grown by the halo of both blur passes).
    const CellRect& getDrawnCells() const noexcept { return drawnPixels; }
    CellRect cellsOfNextRender() const noexcept;

    PhosphorField primary { kWidth, kHeight };
    PhosphorField secondary;
    // A render is wanted before the next paint; the refresh loop sets it.
    bool dirty = false;

private:
    bool isActive (const PhosphorField& field) const noexcept;
    // Clears every pixel drawn since the last clear.
    void clearPixels() noexcept;
    // Shades the rows of area, blurring each active field's rows as the tone map reaches them.
    void toneMap (bool first, bool second, CellRect blurredFirst, CellRect blurredSecond, CellRect area) noexcept;

    bool dual;
    juce::Image image;
    // Each field's halo, blurred twice row by row as the tone map asks for it.
    TwiceBoxBlur primaryHalo, secondaryHalo;
    std::vector<float> zeroRow;
    // Where the image can be non-zero, as a rectangle and row by row.
    CellRect drawnPixels;
    std::vector<CellSpan> drawnRows;
    bool content = false;
    int renderCount = 0;

    // A copy would share the image's pixels with the original.
    JUCE_DECLARE_NON_COPYABLE (PhosphorScreen)
};
} // namespace ui
