/*
 * Finds compiled-in files by original name and turns them into text or images. Both loaders go
 * through findResource(), while the name listing walks the same table directly. Without artwork in
 * the build the table code drops out, so lookups and the listing come back empty.
 */
#include "assets/EmbeddedResources.h"

#if HALCYRA_HAS_ARTWORK
 #include <BinaryData.h>
#endif

namespace ui
{
namespace
{
    struct Resource
    {
        const char* data = nullptr;
        int size = 0;
    };

    // The first resource whose original file name matches exactly.
    Resource findResource ([[maybe_unused]] const juce::String& file)
    {
       #if HALCYRA_HAS_ARTWORK
        for (int i = 0; i < HalcyraArtwork::namedResourceListSize; ++i)
        {
            if (file == HalcyraArtwork::originalFilenames[i])
            {
                Resource resource;
                // getNamedResource() wants the generated identifier, not the file name, and writes
                // the byte count into `size`.
                resource.data = HalcyraArtwork::getNamedResource (HalcyraArtwork::namedResourceList[i], resource.size);
                return resource;
            }
        }
       #endif
        return {};
    }
} // namespace

juce::String embeddedManifestText()
{
    const auto manifest = findResource ("manifest.json");
    if (manifest.data == nullptr || manifest.size <= 0)
        return {};
    return juce::String::fromUTF8 (manifest.data, manifest.size);
}

juce::Image decodeImageData (const void* data, size_t size)
{
    if (data == nullptr || size <= 4)
        return {};
    return juce::ImageFileFormat::loadFrom (data, size);
}

juce::Image embeddedImage (const juce::String& file)
{
    const auto resource = findResource (file);
    // A missing file has size 0. Testing here also keeps a negative int from becoming a huge
    // size_t below.
    if (resource.size <= 0)
        return {};
    return decodeImageData (resource.data, (size_t) resource.size);
}

juce::StringArray embeddedFileNames()
{
    juce::StringArray names;
   #if HALCYRA_HAS_ARTWORK
    for (int i = 0; i < HalcyraArtwork::namedResourceListSize; ++i)
        names.add (HalcyraArtwork::originalFilenames[i]);
   #endif
    return names;
}
} // namespace ui
