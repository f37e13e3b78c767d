/*
 * Draws a phosphor screen's image over the glass and tracks which display pixels a repaint has to
 * cover. The cycle starts with ask, which joins the cells shown since the previous ask to those
 * the next render will light; follow may then widen the area. The next draw, or a prepareToCompose
 * that returns true, ends the wait through prepare, renders a dirty screen and records the drawn
 * cells for the ask after it.
 */
#include "displays/PhosphorGlass.h"

#include "displays/PhosphorKernels.h"

#include <cmath>

namespace ui
{
namespace
{
bool isWhole (float v) noexcept
{
    return v == std::floor (v);
}
} // namespace

juce::Rectangle<float> phosphorGlassArea (float k) noexcept
{
    return { 5.0f * k, 5.0f * k, 160.0f * k, 85.0f * k };
}

PhosphorGlass::PhosphorGlass()
    : half (juce::Image::ARGB, PhosphorScreen::kWidth / 2, PhosphorScreen::kHeight / 2, true, juce::SoftwareImageType())
{
}

void PhosphorGlass::halve (const juce::Image& source, juce::Image& halfImage, CellRect cells)
{
    if (cells.isEmpty())
        return;
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (halfImage, juce::Image::BitmapData::readWrite);
    // Both images are ARGB, four bytes a pixel.
    const int first = cells.left / 2;
    // The inclusive cell bounds round down to the blocks that hold them: columns 5 to 8 give first
    // = 2 and a count of 8 / 2 - 2 + 1 = 3, so source columns 4 to 9 are read.
    for (int y = cells.top / 2; y <= cells.bottom / 2; ++y)
        phosphor::halveRow (in.getLinePointer (2 * y) + 8 * first, in.getLinePointer (2 * y + 1) + 8 * first,
                            out.getLinePointer (y) + 4 * first, cells.right / 2 - first + 1);
}

const juce::Image& PhosphorGlass::halfSize (const PhosphorScreen& screen)
{
    // Repeated paints of one render reuse the half image.
    if (screen.getRenderCount() != halvedRender)
    {
        // The blocks the last render lit and those the one before left, which are black now.
        const auto& drawn = screen.getDrawnCells();
        halve (screen.getImage(), half, drawn.unitedWith (halvedCells));
        halvedCells = drawn;
        halvedRender = screen.getRenderCount();
    }
    return half;
}

bool PhosphorGlass::halfLinesUp (juce::Graphics& g, juce::Rectangle<float> glass) const noexcept
{
    // A blit can neither stretch nor shift by a fraction, so the size must match exactly and the
    // corner must be whole.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    return std::abs (scale - 1.0f) < 1.0e-4f && glass.getWidth() == (float) half.getWidth()
           && glass.getHeight() == (float) half.getHeight() && isWhole (glass.getX()) && isWhole (glass.getY());
}

void PhosphorGlass::prepare (PhosphorScreen& screen) noexcept
{
    pending = {};
    asked = false;
    if (screen.dirty)
        screen.render();
    // Accumulates over several paints; only ask empties it.
    if (screen.hasContent())
        shown = shown.unitedWith (screen.getDrawnCells());
}

void PhosphorGlass::draw (juce::Graphics& g, PhosphorScreen& screen, juce::Rectangle<float> glass)
{
    prepare (screen);
    // Tested after prepare, so that even a dark screen ends the pending repaint.
    if (! screen.hasContent())
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.setOpacity (1.0f);

    if (halfLinesUp (g, glass))
        g.drawImageAt (halfSize (screen), (int) glass.getX(), (int) glass.getY());
    else
        g.drawImage (screen.getImage(), glass, juce::RectanglePlacement::stretchToFit);
}

bool PhosphorGlass::prepareToCompose (juce::Graphics& g, PhosphorScreen& screen, juce::Rectangle<float> glass,
                                      const juce::Image*& halfImage)
{
    // Tested before prepare, so a refusal leaves the pending state for the draw that takes over.
    if (! halfLinesUp (g, glass))
        return false;
    prepare (screen);
    halfImage = screen.hasContent() ? &halfSize (screen) : nullptr;
    return true;
}

juce::Rectangle<int> PhosphorGlass::pixelsOf (CellRect cells, float k) noexcept
{
    if (cells.isEmpty())
        return {};
    // A cell is half a unit; one more cell around it for the resampling filter's reach,
    // and a pixel for rounding.
    const auto cell = 0.5f * k;
    // The 3 is one for the inclusive bounds and two for the margin cells. At k = 1, columns 10 to
    // 13 give 9.5 to 12.5, and pixels 8 to 14 once expanded and rounded outwards.
    const juce::Rectangle<float> area (5.0f * k + cell * (float) (cells.left - 1), 5.0f * k + cell * (float) (cells.top - 1),
                                       cell * (float) (cells.right - cells.left + 3),
                                       cell * (float) (cells.bottom - cells.top + 3));
    return area.expanded (1.0f).getSmallestIntegerContainer().getIntersection (
        phosphorGlassArea (k).getSmallestIntegerContainer());
}

juce::Rectangle<int> PhosphorGlass::ask (const PhosphorScreen& screen, float k)
{
    const auto area = pixelsOf (shown.unitedWith (screen.cellsOfNextRender()), k);
    shown = {};
    pending = pending.getUnion (area);
    // Kept apart from pending, which is empty when a dark screen asks; follow must still report
    // what lights up afterwards.
    asked = true;
    return area;
}

juce::Rectangle<int> PhosphorGlass::follow (const PhosphorScreen& screen, float k)
{
    if (! asked)
        return {};
    const auto area = pixelsOf (screen.cellsOfNextRender(), k);
    if (area.isEmpty() || pending.contains (area))
        return {};
    pending = pending.getUnion (area);
    return area;
}
} // namespace ui
