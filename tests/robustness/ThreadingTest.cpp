#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "support/Render.h"

// The message thread and the audio thread share only atomics and the parameter tree.
// Under ThreadSanitizer (-DHALCYRA_TSAN=ON) this test proves they never race; in the
// normal build it proves that presets, state restores and lifts during playback leave
// the audio finite.
TEST (Threads, MessageThreadWorkDuringPlaybackIsSafe)
{
    DualCompProcessor p;
    test::prepare (p, 48000.0, 256, true);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (4, 256);
        juce::MidiBuffer midi;
        std::mt19937 rng (3);
        std::normal_distribution<float> noise (0.0f, 0.5f);
        while (! stop.load())
        {
            for (int ch = 0; ch < 4; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, noise (rng));
            p.processBlock (buffer, midi);
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (buffer.getSample (0, i)))
                    finite = false;
            (void) p.fetGrMeter.load();
            ++blocksDone;
        }
    });

    std::mt19937 rng (11);
    juce::MemoryBlock state;
    for (int round = 0; round < 200; ++round)
    {
        switch (round % 5)
        {
            case 0: p.loadFactoryPreset (round % 10); break;
            case 1: test::setParam (p, "ROUTING_STATE", (float) (rng() % 120)); break;
            case 2: p.getStateInformation (state); break;
            case 3: p.setStateInformation (state.getData(), (int) state.getSize()); break;
            default: p.liftedStage.store ((int) (rng() % 6) - 1); break;
        }
        (void) p.isFactoryPresetModified();
        (void) p.limiterGrMeter.load();
        (void) p.satScope.blockCounter.load();
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    // Let the audio thread run at least a few blocks past the last change.
    const int seen = blocksDone.load();
    while (blocksDone.load() < seen + 4)
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocksDone.load(), 10);
}
