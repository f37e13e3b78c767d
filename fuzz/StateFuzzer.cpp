// libFuzzer entry point for the state restore (built with -DHALCYRA_FUZZ=ON and clang).
#include <cstdio>
#include <cstdlib>

#include <juce_events/juce_events.h>

#include "fuzz/StateInvariants.h"
#include "processor/PluginProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Made once and never torn down: the fuzzer exits without unwinding, and the
    // framework's shutdown order is not ours to race.
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = new DualCompProcessor();
    static auto* invariants = new test::StateInvariants (*processor);
    (void) framework;

    const auto problem = invariants->check (data, size);
    if (! problem.empty())
    {
        std::fprintf (stderr, "state invariant broken: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
