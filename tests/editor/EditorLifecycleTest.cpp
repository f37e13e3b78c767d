#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "editor/DualCompEditor.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "support/MessagePump.h"

// A host opening and closing the window over and over while the audio runs, and automating
// a parameter from the audio thread meanwhile: the editor's attachments take those changes
// asynchronously, so a change can be in flight as the editor goes. Under AddressSanitizer
// this shows use after free and leaks.
TEST (EditorLifecycle, OpensAndClosesAHundredTimesWhileAudioRuns)
{
    constexpr int kBlock = 256;
    DualCompProcessor p;
    p.prepareToPlay (48000.0, kBlock);
    auto* ratio = p.parameters.getParameter (ParamID::FET_RATIO);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        juce::Random random (12);
        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
            p.processBlock (buffer, midi);
            if (blocks.fetch_add (1) % 20 == 0)
                ratio->setValueNotifyingHost (ratio->convertTo0to1 ((float) (blocks.load() / 20 % 5)));
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        ASSERT_NE (dynamic_cast<DualCompEditor*> (editor.get()), nullptr);
        p.liftedStage = i % 5; // as if a module were held when the window closes
        test::dispatchMessagesFor (4); // attachment updates and the like
        if (i % 10 == 0)
        {
            EXPECT_TRUE (editor->createComponentSnapshot (editor->getLocalBounds()).isValid());
        }
        editor.reset();
        EXPECT_EQ (p.liftedStage.load(), -1) << "after closing editor " << i;
    }

    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 10); // the audio really ran; how much depends on the machine's load
    test::dispatchMessagesFor (10); // nothing left pointing at an editor
}
