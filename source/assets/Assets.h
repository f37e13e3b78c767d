#pragma once

#include <memory>

#include "assets/EmbeddedAssetStore.h"

namespace ui
{
// Rounds a coordinate to the device pixel grid of physical scale p (halves away from
// zero), so bitmaps land on whole pixels and stay sharp. p <= 0 leaves it alone.
float snapToDevicePixels (float value, float physicalScale) noexcept;

// What panels, meters and look-and-feels hold to reach the artwork.
class Assets
{
public:
    // Draws from the process-wide embedded store.
    Assets();

    // Draws from a store the caller owns and keeps alive (tests, tools).
    explicit Assets (AssetStore& store);

    ~Assets();

    // Draws a single-frame asset at origin + offset * scale, sized w x h * scale,
    // snapped to device pixels. Out-of-range indices and missing images draw nothing.
    void draw (juce::Graphics& g, int index, juce::Point<float> origin, float scale = 1.0f) const;

    AssetStore& store() const noexcept { return *source; }
    int indexOf (const juce::String& name) const { return source->indexOf (name); }
    const AssetInfo* info (int index) const noexcept { return source->info (index); }
    const VuGeometry& vu() const noexcept { return source->vu(); }
    juce::Image image (int index, float scale) const { return source->image (index, scale); }

private:
    std::unique_ptr<juce::SharedResourcePointer<EmbeddedAssetStore>> shared;
    AssetStore* source = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Assets)
};
} // namespace ui
