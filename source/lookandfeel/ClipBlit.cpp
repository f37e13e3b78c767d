#include "lookandfeel/ClipBlit.h"

namespace ui
{
void blitWithinClip (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    if (image.isNull() || area.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    // An image fill over the area is rendered only where the clip's own rectangles are.
    // It never repeats: the fill ends where the image does.
    const juce::Graphics::ScopedSaveState state (g);
    const auto placement = juce::AffineTransform::scale ((float) area.getWidth() / (float) image.getWidth(),
                                                         (float) area.getHeight() / (float) image.getHeight())
                               .translated (area.getPosition().toFloat());
    g.setFillType (juce::FillType (image, placement));
    g.fillRect (area);
}
} // namespace ui
