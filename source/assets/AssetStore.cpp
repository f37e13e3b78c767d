/*
 * Serves skin images by index, decoding each through the loader on first request and keeping the
 * result. The three cache vectors run parallel to the manifest's entries, so one index addresses
 * them all.
 */
#include "assets/AssetStore.h"

namespace ui
{
AssetStore::AssetStore (Manifest m, Loader l)
    : manifest (std::move (m)),
      loader (std::move (l)),
      fullResolution (manifest.assets.size()),
      oneX (manifest.assets.size()),
      tried (manifest.assets.size(), 0)
{
}

AssetStore::~AssetStore() = default;

const AssetInfo* AssetStore::info (int index) const noexcept
{
    if (index < 0 || index >= size())
        return nullptr;
    return &manifest.assets[(size_t) index];
}

juce::Image AssetStore::image (int index, float scale)
{
    if (index < 0 || index >= size())
        return {};

    const auto slot = (size_t) index;
    if (tried[slot] == 0)
    {
        // Marked before loading, so a failed load still counts as tried.
        tried[slot] = 1;
        if (loader)
            fullResolution[slot] = loader (manifest.assets[slot].file);
    }

    const auto& full = fullResolution[slot];
    if (full.isValid() && scale <= 1.0f)
    {
        if (oneX[slot].isNull())
        {
            const auto& asset = manifest.assets[slot];
            // Neither side may shrink to zero pixels; a 72 x 72 asset with 10 frames becomes 72 x
            // 720.
            const auto width = juce::jmax (1, (int) asset.w);
            const auto height = juce::jmax (1, (int) asset.h * (int) asset.frames);
            oneX[slot] = full.rescaled (width, height, juce::Graphics::highResamplingQuality);
        }
        return oneX[slot];
    }

    return full;
}
} // namespace ui
