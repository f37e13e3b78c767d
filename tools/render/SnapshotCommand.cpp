/*
 * Draws the plugin's editor into a PNG file without opening a window on screen. Options are
 * resolved first, then state, preset and single values are applied and the processor is prepared.
 * An optional input is run through it only for the meter and scope data it leaves behind; the
 * rendered audio is dropped. The editor is then created and refreshed once, its needles and
 * screens are set from that data, and the picture is encoded in memory before a staged file is
 * opened.
 */
#include "SnapshotCommand.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "AudioFiles.h"
#include "HostSetup.h"
#include "ParameterValues.h"
#include "PresetLookup.h"
#include "RenderLoop.h"
#include "StagedFile.h"
#include "displays/VuScale.h"
#include "editor/DualCompEditor.h"
#include "processor/PluginProcessor.h"

namespace render
{
namespace
{
// The rate used to prepare the processor when there is no input file to take one from.
constexpr double kSilentRate = 48000.0;
constexpr double kNeedleSettleSeconds = 2.0;
// The last ring is laid on the phosphor as often as a running display would have drawn
// it within the glow's persistence, so a still picture shows the trace as the eye does.
constexpr int kPersistenceFrames = 12;

juce::File fileFromArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

// A reading that is not finite is shown as 0 dB, since clamping by comparison cannot repair a NaN.
// The rest is held to the span from -20 to 0, so -35 is drawn at -20.
double needleAngleFor (float gainReductionDb)
{
    const auto db = std::isfinite (gainReductionDb) ? juce::jlimit (-20.0f, 0.0f, gainReductionDb) : 0.0f;
    return (double) ui::vuAngleDegrees (db);
}

// Advances the needle by two seconds in one call, so the picture catches it at the end of its
// swing and not at the start.
void settle (RenderedVUMeter& meter, float gainReductionDb)
{
    meter.setTargetAngle (needleAngleFor (gainReductionDb));
    meter.advance (kNeedleSettleSeconds);
}

// The ring's contents, oldest first.
template <int Channels>
std::vector<float> unroll (const dsp::ScopeRing<Channels>& ring, int channel)
{
    constexpr auto size = dsp::ScopeRing<Channels>::kSize;
    // The write index is read once and taken as the oldest sample's place. start + i can run past
    // the end, so this relies on ring.read wrapping it: in a ring of 4 with start 3, the indices
    // asked for are 3, 4, 5 and 6.
    const auto start = ring.writeIndex.load();
    std::vector<float> samples ((size_t) size);
    for (int i = 0; i < size; ++i)
        samples[(size_t) i] = ring.read (channel, start + i);
    return samples;
}

void showImager (PhosphorImager& imager, const dsp::ScopeRing<2>& ring)
{
    const auto left = unroll (ring, 0), right = unroll (ring, 1);
    for (int frame = 0; frame < kPersistenceFrames; ++frame)
        imager.getModel().pushSamples (left.data(), right.data(), (int) left.size(), 1.0f);
    imager.getModel().step (0.0);
    imager.getModel().getScreen().dirty = true;
}

// What the meters and scopes show once the audio has passed: needles at rest on the last
// readings, the last ring of samples on each phosphor screen.
void showWhatTheAudioLeft (DualCompEditor& editor, const DualCompProcessor& processor)
{
    // These are the values the last processed block published, so the needles show how the audio
    // ended and not its average.
    settle (editor.getFetPanel().getMeter(), processor.fetGrMeter.load());
    settle (editor.getOptoPanel().getMeter(), processor.optoGrMeter.load());
    settle (editor.getLimiterMeter(), processor.limiterGrMeter.load());

    const auto wave = unroll (processor.satScope, 0);
    auto& scope = editor.getSaturationPanel().getScope().getModel();
    for (int frame = 0; frame < kPersistenceFrames; ++frame)
        scope.pushSamples (wave.data(), (int) wave.size(), false, 1.0f);
    scope.step (0.0);
    scope.getScreen().dirty = true;
    showImager (editor.getPreWidthPanel().getImager(), processor.preWidthScope);
    showImager (editor.getPostWidthPanel().getImager(), processor.postWidthScope);
}
} // namespace

juce::Result runSnapshot (const Options& options)
{
    const auto outputFile = fileFromArgument (options.snapshot);
    // Tested up front so that a bad path fails before audio is read or processed.
    if (auto r = checkOutputPath (outputFile, "--snapshot"); r.failed())
        return r;

    auto processor = std::make_unique<DualCompProcessor>();

    int presetIndex = -1;
    if (options.preset)
        if (auto r = findFactoryPreset (*options.preset, presetIndex); r.failed())
            return r;
    std::vector<ParameterChange> sets;
    for (const auto& set : options.sets)
    {
        ParameterChange change;
        if (auto r = resolveChange (*processor, set, change); r.failed())
            return juce::Result::fail ("--set " + r.getErrorMessage());
        // Only collected here. Applied at once, the values could be overwritten by the state or
        // preset that is loaded further down.
        sets.push_back (change);
    }

    juce::MemoryBlock stateIn;
    if (! options.stateIn.empty())
        if (auto r = readStateFile (fileFromArgument (options.stateIn), stateIn); r.failed())
            return r;

    // Stays empty without --input. The tests on its rate and sample count below then choose the
    // silent path.
    AudioData input;
    if (! options.snapshotInput.empty())
    {
        if (auto r = readAudioFile (fileFromArgument (options.snapshotInput), "--input", input); r.failed())
            return r;
        if (auto r = configureBuses (*processor, input.samples.getNumChannels(), 0); r.failed())
            return r;
    }

    if (stateIn.getSize() > 0)
        processor->setStateInformation (stateIn.getData(), (int) stateIn.getSize());
    if (presetIndex >= 0)
        processor->loadFactoryPreset (presetIndex);
    for (const auto& change : sets)
        applyChange (change);
    // Prepared even when there is no audio, so the editor opens on a processor that has a sample
    // rate and block size.
    processor->prepareToPlay (input.sampleRate > 0.0 ? input.sampleRate : kSilentRate, kDefaultBlockSize);

    if (input.samples.getNumSamples() > 0)
    {
        RenderRequest request;
        request.input = &input.samples;
        request.blockSize = kDefaultBlockSize;
        // The output is not used, so there is nothing to align. Compensating would also feed
        // silence after the input, and the meters and scopes would then show that tail instead of
        // the audio.
        request.compensateLatency = false;
        renderBlocks (*processor, request);
    }

    // window is declared after processor, so on every return path the editor is destroyed first,
    // as JUCE requires.
    std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditor());
    // The cast yields null both for an editor of another type and for no editor at all, so one
    // test covers the two cases.
    auto* editor = dynamic_cast<DualCompEditor*> (window.get());
    if (editor == nullptr)
        return juce::Result::fail ("the processor made no Halcyra editor");

    // One tick of the editor's refresh, as a user sees it a moment after opening it.
    editor->timerCallback();
    if (input.samples.getNumSamples() > 0)
        showWhatTheAudioLeft (*editor, *processor);

    // The scale multiplies the pixel size and not the layout: an editor of 800 x 600 at scale 2
    // gives an image of 1600 x 1200.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, (float) options.scale);
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return juce::Result::fail ("could not encode the snapshot as PNG");
    window.reset();

    // Opened only after the encoding has worked, so a failure up to this point creates no
    // temporary file.
    StagedFile staged (outputFile, "--snapshot");
    if (auto r = staged.open(); r.failed())
        return r;
    if (auto r = staged.writeBytes (png.getData(), png.getDataSize()); r.failed())
        return r;
    if (auto r = staged.commit(); r.failed())
        return r;

    std::printf ("snapshot %s: %d x %d pixels (scale %d)\n", describe (outputFile).c_str(), image.getWidth(),
                 image.getHeight(), options.scale);
    return juce::Result::ok();
}
} // namespace render
