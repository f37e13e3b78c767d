#include "lookandfeel/ClipBlit.h"

namespace ui
{
void blitWithinClip (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    if (image.isNull() || area.isEmpty())
        return;
    const auto visible = g.getClipBounds().getIntersection (area);
    if (visible.isEmpty() || ! g.clipRegionIntersects (visible))
        return;

    // A compact clip, such as a needle's repaint, takes a window onto the image as large as
    // the clip's bounds, which the renderer copies row by row.
    if (visible.getWidth() * visible.getHeight() <= kCompactClipArea)
    {
        const auto scale = image.getWidth() / area.getWidth();
        g.setOpacity (1.0f);
        g.drawImage (image.getClippedImage ((visible - area.getPosition()) * scale), visible.toFloat(),
                     juce::RectanglePlacement::stretchToFit);
        return;
    }

    // A clip spread wide, such as the rack's share of several displays' repaints: an image
    // fill over the area is rendered only where the clip's own rectangles are. It never
    // repeats, since the fill ends where the image does.
    const juce::Graphics::ScopedSaveState state (g);
    const auto placement = juce::AffineTransform::scale ((float) area.getWidth() / (float) image.getWidth(),
                                                         (float) area.getHeight() / (float) image.getHeight())
                               .translated (area.getPosition().toFloat());
    g.setFillType (juce::FillType (image, placement));
    g.fillRect (area);
}
} // namespace ui
