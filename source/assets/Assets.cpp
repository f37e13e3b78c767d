/*
 * Draws skin images aligned to device pixels, from the shared embedded store or a caller's own.
 * Both constructors set the one source pointer that all lookups go through.
 */
#include "assets/Assets.h"

#include <cmath>

namespace ui
{
float snapToDevicePixels (float value, float physicalScale) noexcept
{
    // The negated test also catches NaN, which `physicalScale <= 0` would let through.
    if (! (physicalScale > 0.0f))
        return value;
    // At scale 1.5, 10.4 becomes 15.6, rounds to 16 and returns as about 10.667.
    return std::round (value * physicalScale) / physicalScale;
}

Assets::Assets()
    : shared (std::make_unique<juce::SharedResourcePointer<EmbeddedAssetStore>>()),
      source (&shared->get())
{
}

Assets::Assets (AssetStore& store) : source (&store) {}

Assets::~Assets() = default;

void Assets::draw (juce::Graphics& g, int index, juce::Point<float> origin, float scale) const
{
    const auto* asset = source->info (index);
    if (asset == nullptr)
        return;

    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto picture = source->image (index, scale * physical);
    if (picture.isNull())
        return;

    const auto left = snapToDevicePixels (origin.x + (float) asset->x * scale, physical);
    const auto top = snapToDevicePixels (origin.y + (float) asset->y * scale, physical);
    const juce::Rectangle<float> target (left, top, (float) asset->w * scale, (float) asset->h * scale);

    if (g.isClipEmpty())
        return;
    g.drawImage (picture, target, juce::RectanglePlacement::stretchToFit);
}
} // namespace ui
