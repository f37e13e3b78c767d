#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "assets/Manifest.h"

namespace ui
{
// Holds the manifest and decodes each image the first time it is asked for. A failed
// load is not retried, and every failure gives a null image, which draws nothing.
class AssetStore
{
public:
    using Loader = std::function<juce::Image (const juce::String& file)>;

    AssetStore (Manifest manifest, Loader loader);
    virtual ~AssetStore();

    // The image at a device scale: the @2x pixels above scale 1, otherwise a cached
    // copy resampled to w x (h * frames). Shares pixels with the cache: do not draw into it.
    juce::Image image (int index, float scale);

    int indexOf (const juce::String& name) const { return manifest.indexOf (name); }
    int size() const noexcept { return (int) manifest.assets.size(); }
    const AssetInfo* info (int index) const noexcept;
    const VuGeometry& vu() const noexcept { return manifest.vu; }

private:
    Manifest manifest;
    Loader loader;
    std::vector<juce::Image> fullResolution;
    std::vector<juce::Image> oneX;
    std::vector<uint8_t> tried;

    JUCE_DECLARE_NON_COPYABLE (AssetStore)
};
} // namespace ui
