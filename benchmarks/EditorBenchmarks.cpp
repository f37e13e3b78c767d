// What drawing the whole editor costs: every component painted into an image at the
// display's scale, with the background cache kept (warm, every frame after the first) or
// dropped before each paint (cold, the first frame after opening or a change of display).
// And what one display frame of the refresh loop costs while everything moves: the vblank
// callback and the paint of the areas it asked to repaint, as the window would paint them.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>

#include "editor/DualCompEditor.h"
#include "processor/PluginProcessor.h"
#include "support/RingSignal.h"

namespace
{
struct EditorRig
{
    DualCompProcessor processor;
    std::unique_ptr<DualCompEditor> editor = std::make_unique<DualCompEditor> (processor);
};

void paintEditor (benchmark::State& state, bool warm)
{
    const auto scale = (float) state.range (0);
    EditorRig rack;
    auto& editor = *rack.editor;
    juce::Image frame (juce::Image::ARGB, editor.getWidth() * (int) scale, editor.getHeight() * (int) scale, true);
    juce::Graphics g (frame);
    g.addTransform (juce::AffineTransform::scale (scale));
    editor.paintEntireComponent (g, true);

    for (auto _ : state)
    {
        if (! warm)
            editor.resized(); // drops the background cache
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (frame.getPixelData());
    }
    state.counters["backgroundRenders"] = (double) editor.getBackgroundRenderCount();
}

// What 1/60 s of a playing tone leaves in the rings and meters (the audio thread's part).
void playFrame (DualCompProcessor& p, int frame, bool rings, bool meters)
{
    constexpr int kSamples = 800;
    if (rings)
        test::playIntoRings (p, (long) frame * kSamples, kSamples, 0.7f);
    if (! meters)
        return;
    // Gain reduction that keeps every needle swinging.
    const auto swing = (float) std::sin (frame * 0.05);
    p.fetGrMeter = -8.0f + 6.0f * swing;
    p.optoGrMeter = -6.0f - 5.0f * swing;
    p.limiterGrMeter = -2.0f + 2.0f * swing;
}

void BM_EditorFrame (benchmark::State& state)
{
    EditorRig rack;
    auto& editor = *rack.editor;
    rack.processor.prepareToPlay (48000.0, 256);
    juce::Image frame (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (frame);
    editor.paintEntireComponent (g, true);

    juce::Component* displays[] { &editor.getFetPanel().getMeter(), &editor.getOptoPanel().getMeter(),
                                  &editor.getLimiterMeter(), &editor.getSaturationPanel().getScope(),
                                  &editor.getPreWidthPanel().getImager(), &editor.getPostWidthPanel().getImager() };
    const auto asked = [&] {
        const auto& r = editor.getDisplayRepaints();
        return std::array<int, 6> { editor.getFetPanel().getMeter().getRepaintCount(),
                                    editor.getOptoPanel().getMeter().getRepaintCount(),
                                    editor.getLimiterMeter().getRepaintCount(), r.scope, r.imagers[0], r.imagers[1] };
    };

    int n = 0;
    double t = 1.0;
    juce::RectangleList<int> dirty;
    for (auto _ : state)
    {
        state.PauseTiming();
        playFrame (rack.processor, n, state.range (0) != 1, state.range (0) != 2);
        if (n % 2 == 0)
            editor.timerCallback();
        const auto before = asked();
        state.ResumeTiming();

        editor.vblank (t);
        const auto after = asked();
        dirty.clear();
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i])
                dirty.add (editor.getLocalArea (displays[i], displays[i]->getLocalBounds()));
        if (! dirty.isEmpty())
        {
            // The window paints what was asked for, the rack and faceplates under it included.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (dirty);
            editor.paintEntireComponent (g, true);
        }
        benchmark::DoNotOptimize (frame.getPixelData());
        t += 1.0 / 60.0;
        ++n;
    }
    const auto& r = editor.getDisplayRepaints();
    state.counters["scopeRepaintsPerFrame"] = (double) r.scope / (double) n;
    state.counters["meterRepaintsPerFrame"] = (double) editor.getFetPanel().getMeter().getRepaintCount() / (double) n;
}

void BM_EditorPaint_Warm (benchmark::State& state) { paintEditor (state, true); }
void BM_EditorPaint_Cold (benchmark::State& state) { paintEditor (state, false); }
} // namespace

BENCHMARK (BM_EditorPaint_Warm)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorPaint_Cold)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
// 0: every display moving; 1: the three needles alone; 2: the scope and imagers alone.
BENCHMARK (BM_EditorFrame)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond)->Iterations (1200);
