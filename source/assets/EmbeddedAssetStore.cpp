/*
 * Builds the store from the embedded manifest text and image decoder.
 */
#include "assets/EmbeddedAssetStore.h"

#include "assets/EmbeddedResources.h"

namespace ui
{
EmbeddedAssetStore::EmbeddedAssetStore()
    : AssetStore (Manifest::parse (embeddedManifestText()), embeddedImage)
{
}
} // namespace ui
