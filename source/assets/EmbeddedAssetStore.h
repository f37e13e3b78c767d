#pragma once

#include "assets/AssetStore.h"

namespace ui
{
// The store over the artwork compiled into the program. One instance is shared by the
// processor and every editor through juce::SharedResourcePointer, so the manifest is
// parsed once and decoded images survive closing and reopening the editor.
class EmbeddedAssetStore : public AssetStore
{
public:
    EmbeddedAssetStore();
};
} // namespace ui
