// Builds Halcyra states with the real processor for the host tests, and renders a signal
// through the same state offline so a host's output can be held against it.
//
//   halcyra-host-state [--preset INDEX] [--set ID=VALUE]... [--settings-text FILE]
//                      [--raw FILE] [--render IN.f32 OUT.f32]
//
// The preset is loaded first, then the --set values (in the parameter's own units).
// --settings-text writes the state as the standalone keeps it in its settings file
// (the framework's base64 memory-block text); --raw writes the blob itself. --render
// plays interleaved stereo floats through a fresh processor restored from that state,
// at the rate and block size of the JACK server the tests run. The latency the
// processor reports at that rate is printed as "latency N".

#include <cstdio>
#include <cstring>
#include <vector>

#include "processor/PluginProcessor.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlockSize = 256;
constexpr int kChannels = 2;

bool setParameter (DualCompProcessor& processor, const juce::String& assignment)
{
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false);
    auto* parameter = processor.parameters.getParameter (id);
    if (parameter == nullptr || ! assignment.contains ("="))
    {
        std::fprintf (stderr, "unknown parameter in '%s'\n", assignment.toRawUTF8());
        return false;
    }
    const float value = assignment.fromFirstOccurrenceOf ("=", false, false).getFloatValue();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return true;
}

bool render (const juce::MemoryBlock& state, const juce::File& inFile, const juce::File& outFile)
{
    juce::MemoryBlock input;
    if (! inFile.loadFileAsData (input))
        return false;
    const int numFrames = (int) (input.getSize() / (sizeof (float) * kChannels));
    const auto* interleaved = static_cast<const float*> (input.getData());

    DualCompProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    processor.setRateAndBufferSizeDetails (kRate, kBlockSize);
    processor.prepareToPlay (kRate, kBlockSize);

    std::vector<float> output ((size_t) numFrames * kChannels);
    juce::AudioBuffer<float> block (kChannels, kBlockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < numFrames; start += kBlockSize)
    {
        const int n = std::min (kBlockSize, numFrames - start);
        block.setSize (kChannels, n, false, false, true);
        for (int ch = 0; ch < kChannels; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, interleaved[(size_t) (start + i) * kChannels + (size_t) ch]);
        processor.processBlock (block, midi);
        for (int ch = 0; ch < kChannels; ++ch)
            for (int i = 0; i < n; ++i)
                output[(size_t) (start + i) * kChannels + (size_t) ch] = block.getSample (ch, i);
    }
    processor.releaseResources();
    return outFile.replaceWithData (output.data(), output.size() * sizeof (float));
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    DualCompProcessor processor;

    juce::File settingsText, rawFile, renderIn, renderOut;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--preset" && hasValue)
            processor.loadFactoryPreset (juce::String (argv[++i]).getIntValue());
        else if (arg == "--set" && hasValue)
        {
            if (! setParameter (processor, argv[++i]))
                return 1;
        }
        else if (arg == "--settings-text" && hasValue)
            settingsText = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--raw" && hasValue)
            rawFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--render" && i + 2 < argc)
        {
            renderIn = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
            renderOut = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        }
        else
        {
            std::fprintf (stderr, "usage: %s [--preset INDEX] [--set ID=VALUE]... [--settings-text FILE] "
                                  "[--raw FILE] [--render IN.f32 OUT.f32]\n", argv[0]);
            return 1;
        }
    }

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    if (settingsText != juce::File() && ! settingsText.replaceWithText (state.toBase64Encoding()))
        return 1;
    if (rawFile != juce::File() && ! rawFile.replaceWithData (state.getData(), state.getSize()))
        return 1;
    if (renderIn != juce::File() && ! render (state, renderIn, renderOut))
    {
        std::fprintf (stderr, "cannot render %s\n", renderIn.getFullPathName().toRawUTF8());
        return 1;
    }

    processor.prepareToPlay (kRate, kBlockSize);
    std::printf ("latency %d\n", processor.getLatencySamples());
    return 0;
}
