// What drawing the whole editor costs: every component painted into an image at the
// display's scale, with the background cache kept (warm, every frame after the first) or
// dropped before each paint (cold, the first frame after opening or a change of display).

#include <benchmark/benchmark.h>

#include <memory>

#include "editor/DualCompEditor.h"
#include "processor/PluginProcessor.h"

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

void BM_EditorPaint_Warm (benchmark::State& state) { paintEditor (state, true); }
void BM_EditorPaint_Cold (benchmark::State& state) { paintEditor (state, false); }
} // namespace

BENCHMARK (BM_EditorPaint_Warm)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorPaint_Cold)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
