/*
 * Turns the artwork table into files. writeArtwork() renders each entry into a PNG with
 * renderEntry() and, once they have all been written, saves the text that manifestJson() builds
 * from the same table. The first failure ends the run, so images written before it stay in the
 * folder without a new manifest.
 */
#include "Generate.h"

#include <iostream>

namespace art
{
juce::Image renderEntry (const Entry& entry)
{
    juce::Image image (juce::Image::ARGB, kDensity * entry.w, kDensity * entry.h * entry.frames, true);
    for (int frame = 0; frame < entry.frames; ++frame)
    {
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Frame 2 of a 40-point asset starts at 80 points, and only then is everything scaled to
        // pixels.
        g.addTransform (juce::AffineTransform::translation (0.0f, (float) (frame * entry.h)).scaled ((float) kDensity));
        // Shadows and glows that spill past the asset are cut here, or they would show in the
        // neighbouring frame.
        g.reduceClipRegion (0, 0, entry.w, entry.h);
        entry.paint (g, frame);
    }
    return image;
}

juce::String manifestJson (const std::vector<Entry>& table)
{
    juce::String json;
    json << "{\n  \"version\": 1,\n  \"scale\": 2,\n"
         << "  \"vu\": { \"pivot\": [84.9, 119.75], \"radius\": 91.8, \"face\": [9, 9, 152, 77] },\n"
         << "  \"assets\": [\n";
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& e = table[i];
        json << "    { \"name\": \"" << e.name << "\", \"file\": \"" << e.file << "\", \"x\": " << e.x << ", \"y\": " << e.y
             << ", \"w\": " << e.w << ", \"h\": " << e.h << ", \"frames\": " << e.frames << ", \"anchor\": \"" << e.anchor << "\" }"
             << (i + 1 < table.size() ? ",\n" : "\n");
    }
    json << "  ]\n}\n";
    return json;
}

bool writeArtwork (const juce::File& folder)
{
    if (! folder.createDirectory())
        return false;

    for (const auto& entry : artworkTable())
    {
        const auto file = folder.getChildFile (entry.file);
        // FileOutputStream appends to a file that exists, so the old image has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (renderEntry (entry), out))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }
        std::cout << entry.file << "\n";
    }

    return folder.getChildFile ("manifest.json").replaceWithText (manifestJson (artworkTable()), false, false, "\n");
}
} // namespace art
