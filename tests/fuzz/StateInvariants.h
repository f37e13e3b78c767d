#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

class DualCompProcessor;

namespace test
{
// What must hold after any blob is restored, checked with as little work per blob as the
// fuzzer can afford: every parameter finite and inside its range, the preset 0 to 9, and
// a save/restore/save round trip that gives the same bytes. Every blob is restored onto
// the state the processor had when this was made, so a finding replays alone.
class StateInvariants
{
public:
    explicit StateInvariants (DualCompProcessor& processor);

    // Restores the blob and checks; an empty string when all is well, else what went wrong.
    std::string check (const uint8_t* data, size_t size);

private:
    struct Parameter
    {
        juce::RangedAudioParameter* parameter;
        std::atomic<float>* raw;
        float startNormalised;
    };
    struct Values
    {
        std::vector<float> raw;
        int preset = 0;

        bool operator== (const Values& other) const; // bit for bit: -0 is not 0 here
    };

    void read (Values& into) const;
    std::string outOfRange (const Values& values) const;
    std::string roundTrip (const Values& restored);
    bool isVerified (const Values& values) const;
    void markVerified (const Values& values);
    void returnToStart();

    DualCompProcessor& processor;
    std::vector<Parameter> parameters;
    juce::MemoryBlock startBlob;
    Values start, now, again;

    // The saved state is one element per parameter in a fixed order, and the restore reads
    // each on its own, so a round trip that returned a parameter's value once returns it
    // every time: what has passed needs no second save and restore.
    std::vector<std::unordered_set<uint32_t>> verifiedRaw;
    std::unordered_set<int> verifiedPresets;
    juce::MemoryBlock first, second;
};
} // namespace test
