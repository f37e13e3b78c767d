#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace ui::phosphor
{
// The phosphor screen's inner loops, compiled once per instruction set and picked at run
// time for the widest one the CPU has. Each keeps the plain loop's operations in their
// order, with no fused multiply-adds, so every instruction set gives the same bytes.

constexpr int kBlurRadius = 3; // 7 taps per pass

// The horizontal 7-tap box pass (edges replicated) over count rows (at most kBlurBatch) of
// a field `width` cells wide: in[q] is an input row, out[q] the row its output columns
// left..right are written to; scratch holds kBlurRowsScratch rows of doubles.
constexpr int kBlurBatch = 4;
constexpr int kBlurRowsScratch = 2 * kBlurBatch;
void blurRows (const float* const* in, float* const* out, int count, double* scratch, int width, int left,
               int right) noexcept;

// The vertical 7-tap box pass, one output row at a time over columns left..right: sums
// start as the column sums of the seven rows of the first output row's window (edge rows
// repeated), then each row written takes the row entering its successor's window and the
// row leaving it.
void startColumns (const float* const* window, double* sums, int left, int right) noexcept;
void blurColumnRow (const float* entering, const float* leaving, double* sums, float* out, int left, int right) noexcept;

// Multiplies count cells by f, zeroing those that fall below negligible; first and last
// are the first and last cell kept, -1 when none is.
void fadeCells (float* cells, int count, float f, float negligible, int& first, int& last) noexcept;

// The tone tables and what one row of the tone map reads and writes.
struct ToneTables
{
    const float* core;
    const float* glow;
    const float* white;
    int size; // at least four vectors' worth
    float maxEnergy; // a power of two
    float firstStep; // energies below it read entry 0
    int whiteStart;  // white entries below it are 0
};

struct ToneRow
{
    // Raw and twice-blurred energies of both fields (rows of zeros for a field not drawn).
    const float* e1;
    const float* h1;
    const float* e2;
    const float* h2;
    int count;            // pixels in the row; only those between its first and last lit one are shaded
    bool second;          // the red field is drawn
    float transparent;    // a pixel with all four energies below this stays clear
    juce::uint32* out;    // the image row, 0xAARRGGBB in native byte order
};

// Shades a row that is clear: only its lit pixels are written.
void toneMapRow (const ToneTables& tables, const ToneRow& row) noexcept;

// What the framework's software renderer leaves when it blends a glow image and then a
// glass image over an opaque picture, for count 4-byte premultiplied pixels: each blend
// gives min(255, s + ((d * (256 - source alpha)) >> 8)) on every channel. glow may be null
// (nothing glows there).
void composeRow (const juce::uint32* beneath, const juce::uint32* glow, const juce::uint32* glass, juce::uint32* out,
                 int count) noexcept;

// The rounded mean of each 2 x 2 block of 4-byte pixels, the same on every byte, for count
// output pixels: upper and lower are the block's two rows, out the half-size row.
void halveRow (const uint8_t* upper, const uint8_t* lower, uint8_t* out, int count) noexcept;
} // namespace ui::phosphor
