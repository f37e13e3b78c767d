// What drawing the whole editor costs: every component painted into an image at the
// display's scale, with the background cache kept (warm, every frame after the first) or
// dropped before each paint (cold, the first frame after opening or a change of display).
// And what one display frame of the refresh loop costs while everything moves: the vblank
// callback and the paint of the areas it asked to repaint, as the window would paint them.

#include <benchmark/benchmark.h>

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

    auto& fet = editor.getFetPanel().getMeter();
    auto& opto = editor.getOptoPanel().getMeter();
    auto& limiter = editor.getLimiterMeter();
    auto& scope = editor.getSaturationPanel().getScope();
    auto& pre = editor.getPreWidthPanel().getImager();
    auto& post = editor.getPostWidthPanel().getImager();
    // What the frame asked to repaint, in the editor's coordinates, as the window's peer
    // collects it.
    juce::RectangleList<int> dirty;
    const auto collect = [&] (juce::Component& display, juce::Rectangle<int> area) {
        if (! area.isEmpty())
            dirty.add (editor.getLocalArea (&display, area));
    };

    int n = 0;
    double t = 1.0;
    double paintedPixels = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        playFrame (rack.processor, n, state.range (0) != 1, state.range (0) != 2);
        if (n % 2 == 0)
            editor.timerCallback();
        state.ResumeTiming();

        editor.vblank (t);
        dirty.clear();
        collect (fet, fet.getPendingRepaintArea());
        collect (opto, opto.getPendingRepaintArea());
        collect (limiter, limiter.getPendingRepaintArea());
        collect (scope, scope.getPendingRepaintArea());
        collect (pre, pre.getPendingRepaintArea());
        collect (post, post.getPendingRepaintArea());
        if (! dirty.isEmpty())
        {
            // The window paints what was asked for, the rack and faceplates under it included.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (dirty);
            editor.paintEntireComponent (g, true);
            for (const auto& r : dirty)
                paintedPixels += (double) r.getWidth() * (double) r.getHeight();
        }
        benchmark::DoNotOptimize (frame.getPixelData());
        t += 1.0 / 60.0;
        ++n;
    }
    const auto& r = editor.getDisplayRepaints();
    state.counters["scopeRepaintsPerFrame"] = (double) r.scope / (double) n;
    state.counters["meterRepaintsPerFrame"] = (double) fet.getRepaintCount() / (double) n;
    state.counters["paintedPixelsPerFrame"] = paintedPixels / (double) n;
}

// What one render of a phosphor screen costs with the fields a playing tone leaves after a
// second: 0 the waveform scope, 1 the pre-width imager, 2 the post-width one.
void BM_PhosphorRender (benchmark::State& state)
{
    EditorRig rack;
    auto& editor = *rack.editor;
    rack.processor.prepareToPlay (48000.0, 256);
    double t = 1.0;
    for (int n = 0; n < 60; ++n, t += 1.0 / 60.0)
    {
        playFrame (rack.processor, n, true, false);
        editor.vblank (t);
    }
    ui::PhosphorScreen* screens[] { &editor.getSaturationPanel().getScope().getModel().getScreen(),
                                    &editor.getPreWidthPanel().getImager().getModel().getScreen(),
                                    &editor.getPostWidthPanel().getImager().getModel().getScreen() };
    auto& screen = *screens[state.range (0)];
    for (auto _ : state)
    {
        screen.render();
        benchmark::DoNotOptimize (screen.getImage().getPixelData());
    }
    const auto lit = screen.getDrawnCells();
    state.counters["drawnCells"] = lit.isEmpty() ? 0.0 : (double) ((lit.right - lit.left + 1) * (lit.bottom - lit.top + 1));
}

void BM_EditorPaint_Warm (benchmark::State& state) { paintEditor (state, true); }
void BM_EditorPaint_Cold (benchmark::State& state) { paintEditor (state, false); }
} // namespace

BENCHMARK (BM_PhosphorRender)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorPaint_Warm)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorPaint_Cold)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
// 0: every display moving; 1: the three needles alone; 2: the scope and imagers alone.
BENCHMARK (BM_EditorFrame)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond)->Iterations (1200);
