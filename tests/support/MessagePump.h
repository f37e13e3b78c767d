#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's Linux message pump, the loop runDispatchLoopUntil turns. That call exists
// only in builds that permit modal loops, which a plugin should not be.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace test
{
// Delivers the messages posted to the message thread (async clicks, callAsync) for a while.
inline void dispatchMessagesFor (int milliseconds)
{
    const auto end = juce::Time::currentTimeMillis() + milliseconds;
    while (juce::Time::currentTimeMillis() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace test
