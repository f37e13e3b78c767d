#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "editor/DualCompEditor.h"
#include "support/Render.h"

// The editor's refresh loop reads the meters, the sidechain flag and the three rings
// while the audio thread writes them, and a drop writes liftedStage and ROUTING_STATE
// while blocks run. Under ThreadSanitizer this proves the exchange is race-free.
TEST (Threads, RefreshLoopReadsWhileAudioPlays)
{
    DualCompProcessor p;
    test::prepare (p, 48000.0, 256, true);
    test::setParam (p, "FET_BYPASS", 0.0f);
    test::setParam (p, "SAT_BYPASS", 0.0f);
    DualCompEditor editor (p);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksDone { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (4, 256);
        juce::MidiBuffer midi;
        int n = 0;
        while (! stop.load())
        {
            for (int i = 0; i < 256; ++i, ++n)
                for (int ch = 0; ch < 4; ++ch)
                    buffer.setSample (ch, i, 0.6f * (float) std::sin (0.02 * n + ch));
            p.processBlock (buffer, midi);
            ++blocksDone;
        }
    });

    auto& held = editor.getFetPanel();
    double t = 10.0;
    for (int frame = 0; frame < 240; ++frame, t += 1.0 / 60.0)
    {
        if (frame % 2 == 0)
            editor.timerCallback();
        if (frame % 60 == 10)
            editor.dragOperationStarted ({ held.getDragId(), &held, { 500, 100 } });
        if (frame % 60 == 30)
        {
            editor.itemDropped ({ held.getDragId(), &held, { 100 + 198 * ((frame / 60) % 5), 300 } });
            editor.dragOperationEnded ({ held.getDragId(), &held, {} });
        }
        editor.vblank (t);
        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }

    const int seen = blocksDone.load();
    while (blocksDone.load() < seen + 4)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_GT (blocksDone.load(), 10);
    EXPECT_LT (editor.getFetPanel().getMeter().getTargetAngle(), 23.0); // the tone reached the needles
    EXPECT_GT (editor.getDisplayRepaints().scope, 0);
}
