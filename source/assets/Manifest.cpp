/*
 * Turns the manifest JSON into a list of assets, a map from name to list index, and the needle
 * geometry. Unusable entries are skipped without failing the rest, and text that is not a JSON
 * object gives an empty manifest. Indices count accepted entries only, so a skipped one leaves no
 * gap.
 */
#include "assets/Manifest.h"

namespace ui
{
namespace
{
    // Reads an array of exactly N numbers; anything else leaves the target alone.
    template <size_t N>
    bool readFloats (const juce::var& value, float (&out)[N])
    {
        const auto* array = value.getArray();
        // The length is checked before anything is written, so the target is never half filled.
        if (array == nullptr || array->size() != (int) N)
            return false;

        for (size_t i = 0; i < N; ++i)
            out[i] = (float) static_cast<double> (array->getReference ((int) i));
        return true;
    }

    VuGeometry readVu (const juce::var& vu)
    {
        VuGeometry geometry;
        if (! vu.isObject())
            return geometry;

        // `pivot` starts uninitialised and is read only when readFloats() has filled it; otherwise
        // the default point stays.
        if (float pivot[2]; readFloats (vu.getProperty ("pivot", {}), pivot))
            geometry.pivot = { pivot[0], pivot[1] };

        geometry.radius = (float) static_cast<double> (vu.getProperty ("radius", 0.0));

        if (float face[4]; readFloats (vu.getProperty ("face", {}), face))
            geometry.face = { face[0], face[1], face[2], face[3] };

        return geometry;
    }

    AssetInfo readEntry (const juce::var& entry)
    {
        AssetInfo info;
        info.name = entry.getProperty ("name", juce::String()).toString();
        info.file = entry.getProperty ("file", juce::String()).toString();
        info.anchor = entry.getProperty ("anchor", "module").toString();
        info.x = static_cast<int> (entry.getProperty ("x", 0));
        info.y = static_cast<int> (entry.getProperty ("y", 0));
        info.w = static_cast<int> (entry.getProperty ("w", 0));
        info.h = static_cast<int> (entry.getProperty ("h", 0));
        // A missing, zero or negative count becomes 1, so a strip's height of h * frames is never
        // wiped out by it.
        info.frames = juce::jmax (1, static_cast<int> (entry.getProperty ("frames", 1)));
        return info;
    }
} // namespace

Manifest Manifest::parse (const juce::String& jsonText)
{
    Manifest manifest;

    juce::var root;
    if (jsonText.isEmpty() || juce::JSON::parse (jsonText, root).failed() || ! root.isObject())
        return manifest;

    if (const auto* entries = root.getProperty ("assets", {}).getArray())
    {
        for (const auto& entry : *entries)
        {
            if (! entry.isObject())
                continue;

            auto info = readEntry (entry);
            if (info.name.isEmpty() || info.file.isEmpty())
                continue;

            const auto index = (int) manifest.assets.size();
            // This must come before the move below, which empties info.name. With names a, b, a
            // the list holds three entries, and "a" maps to 0.
            manifest.indexByName.emplace (info.name, index); // keeps the first of a name
            manifest.assets.push_back (std::move (info));
        }
    }

    manifest.vu = readVu (root.getProperty ("vu", {}));
    return manifest;
}

int Manifest::indexOf (const juce::String& name) const
{
    const auto found = indexByName.find (name);
    // -1 is never a valid index, and the store answers it with a null entry or image.
    return found != indexByName.end() ? found->second : -1;
}
} // namespace ui
