/*
 * Carries out one render, from command line options to finished files. Output paths, preset,
 * parameter values, state and audio are all checked or read first, so a bad argument fails before
 * audio is processed. The processor is then given its buses and settings and prepared, and
 * renderBlocks runs it while a callback after each block feeds the meter log and the progress
 * display. The results go to staged files that are put in place at the end. Every failing step
 * returns its Result at once.
 */
#include "RenderCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "AudioFiles.h"
#include "HostSetup.h"
#include "NumberText.h"
#include "ParameterValues.h"
#include "PresetLookup.h"
#include "Progress.h"
#include "RenderLoop.h"
#include "StagedFile.h"
#include "processor/PluginProcessor.h"

namespace render
{
namespace
{
// getChildFile resolves a relative path against the working directory and takes an absolute one as
// it stands, so both forms work.
juce::File fileFromArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

// Everything the command line asks of the processor, checked before any file is read.
struct Settings
{
    // -1 means that no preset was asked for, since 0 is a valid index.
    int presetIndex = -1;
    // Applied in list order, so of two values for the same parameter the later one wins.
    std::vector<ParameterChange> sets;
    std::vector<std::pair<double, ParameterChange>> automations; // seconds, change
};

// Only looks things up and changes no parameter. runRender applies the values later, after the
// state and preset that would otherwise overwrite them.
juce::Result resolveSettings (DualCompProcessor& processor, const Options& options, Settings& settings)
{
    if (options.preset)
        if (auto r = findFactoryPreset (*options.preset, settings.presetIndex); r.failed())
            return r;

    for (const auto& set : options.sets)
    {
        ParameterChange change;
        if (auto r = resolveChange (processor, set, change); r.failed())
            return juce::Result::fail ("--set " + r.getErrorMessage());
        settings.sets.push_back (change);
    }
    for (const auto& automation : options.automations)
    {
        ParameterChange change;
        if (auto r = resolveChange (processor, automation.change, change); r.failed())
            return juce::Result::fail ("--automate " + r.getErrorMessage());
        settings.automations.emplace_back (automation.seconds, change);
    }
    return juce::Result::ok();
}

// Each written file must be a different one, or one would silently replace another.
juce::Result checkOutputsDistinct (const std::vector<std::pair<std::string, juce::File>>& outputs)
{
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = i + 1; j < outputs.size(); ++j)
            if (outputs[i].second == outputs[j].second)
                return juce::Result::fail (outputs[i].first + " and " + outputs[j].first + " name the same file "
                                           + describe (outputs[i].second));
    return juce::Result::ok();
}

std::vector<TimedChange> scheduleAutomations (const Settings& settings, double sampleRate)
{
    std::vector<TimedChange> changes;
    // A time maps to the first sample at or after it. Taking off 1.0e-7 stops floating-point noise
    // from adding a sample: a product of 4410.00000001 gives 4410, while 4410.5 still gives 4411.
    for (const auto& [seconds, change] : settings.automations)
        changes.push_back ({ (juce::int64) std::ceil (seconds * sampleRate - 1.0e-7), change });
    // renderBlocks walks this list with a single forward index, so it has to be in sample order.
    // The stable sort keeps changes due at the same sample in the order given, so the last of them
    // takes effect.
    std::stable_sort (changes.begin(), changes.end(),
                      [] (const TimedChange& a, const TimedChange& b) { return a.firstSample < b.firstSample; });
    return changes;
}

std::string peakText (const juce::AudioBuffer<float>& samples)
{
    float peak = 0.0f;
    for (int ch = 0; ch < samples.getNumChannels(); ++ch)
        peak = std::max (peak, samples.getMagnitude (ch, 0, samples.getNumSamples()));
    // The logarithm of zero is minus infinity, so silence gets its own text. A peak of 0.5 gives
    // -6.02 dBFS.
    if (peak <= 0.0f)
        return "-inf dBFS";
    char text[32];
    std::snprintf (text, sizeof (text), "%.2f dBFS", 20.0 * std::log10 ((double) peak));
    return text;
}

// One row per host block: its start time and the three meters published after it.
class MeterLog
{
public:
    explicit MeterLog (double rate) : sampleRate (rate) { text = "time,fet_gr_db,opto_gr_db,limiter_gr_db\n"; }

    // The row pairs the block's start with readings taken after the block, so this must run before
    // the next block replaces them. At 48000 Hz a block starting at sample 24000 is logged at 0.5
    // seconds.
    void add (juce::int64 blockStart, const DualCompProcessor& p)
    {
        text += shortestText ((double) blockStart / sampleRate) + "," + shortestText (p.fetGrMeter.load()) + ","
                + shortestText (p.optoGrMeter.load()) + "," + shortestText (p.limiterGrMeter.load()) + "\n";
    }

    const std::string& csv() const { return text; }

private:
    double sampleRate;
    std::string text;
};
} // namespace

juce::Result runRender (const Options& options)
{
    const auto inputFile = fileFromArgument (options.input);
    const auto outputFile = fileFromArgument (options.output);

    std::vector<std::pair<std::string, juce::File>> outputs { { "OUTPUT", outputFile } };
    if (! options.stateOut.empty())
        outputs.emplace_back ("--state-out", fileFromArgument (options.stateOut));
    if (! options.meters.empty())
        outputs.emplace_back ("--meters", fileFromArgument (options.meters));
    for (const auto& [role, file] : outputs)
        if (auto r = checkOutputPath (file, role); r.failed())
            return r;
    if (auto r = checkOutputsDistinct (outputs); r.failed())
        return r;

    auto processor = std::make_unique<DualCompProcessor>();
    Settings settings;
    if (auto r = resolveSettings (*processor, options, settings); r.failed())
        return r;

    juce::MemoryBlock stateIn;
    if (! options.stateIn.empty())
        if (auto r = readStateFile (fileFromArgument (options.stateIn), stateIn); r.failed())
            return r;

    AudioData input;
    if (auto r = readAudioFile (inputFile, "INPUT", input); r.failed())
        return r;

    AudioData key;
    if (! options.sidechain.empty())
    {
        const auto keyFile = fileFromArgument (options.sidechain);
        if (auto r = readAudioFile (keyFile, "--sidechain", key); r.failed())
            return r;
        // The key is read at the same sample positions as the input and nothing here resamples, so
        // two different rates would drift apart.
        if (key.sampleRate != input.sampleRate)
            return juce::Result::fail ("--sidechain " + describe (keyFile) + " runs at "
                                       + shortestText (key.sampleRate) + " Hz but INPUT at "
                                       + shortestText (input.sampleRate) + " Hz");
    }

    const int channels = input.samples.getNumChannels();
    const int keyChannels = options.sidechain.empty() ? 0 : key.samples.getNumChannels();
    // The bus layout has to be settled before prepareToPlay, which sets the processor up for the
    // layout in force.
    if (auto r = configureBuses (*processor, channels, keyChannels); r.failed())
        return r;

    // State, preset, then single values, all before preparing: the render starts as
    // playback does, with every ramp and blend already at its target.
    if (stateIn.getSize() > 0)
        processor->setStateInformation (stateIn.getData(), (int) stateIn.getSize());
    // The order sets the precedence: a preset is loaded over the state, and the single values are
    // then applied over both.
    if (settings.presetIndex >= 0)
        processor->loadFactoryPreset (settings.presetIndex);
    for (const auto& change : settings.sets)
        applyChange (change);
    processor->prepareToPlay (input.sampleRate, options.blockSize);

    RenderRequest request;
    request.input = &input.samples;
    request.key = keyChannels > 0 ? &key.samples : nullptr;
    request.blockSize = options.blockSize;
    request.compensateLatency = ! options.raw;
    // Automation is given in seconds, so it can become sample positions only now that the input's
    // rate is known.
    request.changes = scheduleAutomations (settings, input.sampleRate);

    MeterLog meters (input.sampleRate);
    // renderLength asks the processor for its latency, which a JUCE processor may set while
    // preparing, so this has to follow prepareToPlay.
    Progress progress (renderLength (*processor, request), input.sampleRate);
    // The callback holds references to meters, progress and the processor. It runs only inside
    // renderBlocks, while all three exist.
    request.afterBlock = [&] (juce::int64 start, int n)
    {
        if (! options.meters.empty())
            meters.add (start, *processor);
        progress.update (start + n);
    };

    const auto rendered = renderBlocks (*processor, request);
    // Clears the percentage before the summary or an error message can land on the same terminal
    // line.
    progress.finish();
    const int latency = processor->getLatencySamples();

    // Every file is complete in its temporary before any of them replaces its target.
    std::vector<std::unique_ptr<StagedFile>> staged;
    for (const auto& [role, file] : outputs)
    {
        // The list owns the staged files, so an early return below destroys them and deletes each
        // temporary that was not committed.
        staged.push_back (std::make_unique<StagedFile> (file, role));
        if (auto r = staged.back()->open(); r.failed())
            return r;
    }

    // The staged files stand in the order in which outputs was filled: the audio, then the state
    // and the meters if requested. next advances only for outputs that exist, so each write below
    // must test the same option, in the same order, as its emplace_back above. With meters but no
    // state, the meters are at position 1.
    size_t next = 0;
    if (auto r = writeFloatWav (*staged[next++], rendered, input.sampleRate); r.failed())
        return r;
    if (! options.stateOut.empty())
    {
        juce::MemoryBlock state;
        // Taken after the render, when automation has already moved its parameters.
        processor->getStateInformation (state);
        if (auto r = staged[next++]->writeBytes (state.getData(), state.getSize()); r.failed())
            return r;
    }
    if (! options.meters.empty())
        if (auto r = staged[next++]->writeBytes (meters.csv().data(), meters.csv().size()); r.failed())
            return r;

    for (auto& file : staged)
        if (auto r = file->commit(); r.failed())
            return r;

    char duration[32];
    std::snprintf (duration, sizeof (duration), "%.3f s", (double) rendered.getNumSamples() / input.sampleRate);
    std::printf ("rendered %s: %s, %s at %s Hz, peak %s, latency of %d samples %s\n",
                 describe (outputFile).c_str(), duration, channels == 1 ? "mono" : "stereo",
                 shortestText (input.sampleRate).c_str(), peakText (rendered).c_str(), latency,
                 options.raw ? "kept (--raw)" : "compensated");
    return juce::Result::ok();
}
} // namespace render
