/*
 * Reads option and value pairs, then paints the artwork, the contact sheet or both, in that order,
 * and turns the outcome into the exit code: 0 for success, 1 when writing fails, 2 for bad usage.
 */
#include <iostream>

#include <juce_events/juce_events.h>

#include "Generate.h"

// halcyra-artwork --out DIR              paints the 44 images and manifest.json into DIR
// halcyra-artwork --contact-sheet FILE   puts every asset of artwork/ (or --from DIR) on one sheet
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;

    juce::String out, sheet, from (HALCYRA_ARTWORK_DIR);
    // A last option without a value is not read, so --out alone ends in the usage message.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), value (argv[i + 1]);
        if (option == "--out")
            out = value;
        else if (option == "--contact-sheet")
            sheet = value;
        else if (option == "--from")
            from = value;
        else
        {
            std::cerr << "unknown option " << option << "\n";
            return 2;
        }
    }

    if (out.isEmpty() && sheet.isEmpty())
    {
        std::cerr << "usage: halcyra-artwork [--out DIR] [--contact-sheet FILE.png [--from DIR]]\n";
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (out.isNotEmpty() && ! art::writeArtwork (cwd.getChildFile (out)))
        return 1;
    if (sheet.isNotEmpty())
    {
        // With both options the sheet shows what was just painted, and --from has no effect.
        const auto source = out.isNotEmpty() ? cwd.getChildFile (out) : cwd.getChildFile (from);
        if (! art::writeContactSheet (source, cwd.getChildFile (sheet)))
            return 1;
    }
    return 0;
}
