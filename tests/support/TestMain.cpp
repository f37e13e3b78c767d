#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// Parameter trees and components want the framework initialised, as in a host.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
