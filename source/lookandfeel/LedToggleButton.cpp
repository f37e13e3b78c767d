/*
 * Limits a toggle's clickable area to a centred horizontal band, clear of both side edges.
 */
#include "lookandfeel/LedToggleButton.h"

namespace
{
constexpr int kBand = 16;
constexpr int kSideMargin = 6;
constexpr int kMinWidth = 12;
} // namespace

bool LedToggleButton::hitTest (int x, int y)
{
    // A 40-point-high button answers on y 12 to 27.
    const auto band = juce::jmin (getHeight(), kBand);
    const auto top = (getHeight() - band) / 2;
    return x >= kSideMargin && x < juce::jmax (getWidth(), kMinWidth) - kSideMargin
           && y >= top && y < top + band;
}
