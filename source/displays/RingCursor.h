#pragma once

namespace ui
{
// Follows one of the processor's scope rings from the message thread. It is told the
// ring's write index, its block counter and how many samples the caller expects to have
// arrived since the last call, and answers which ring samples are new. It holds no
// pointer into the processor.
class RingCursor
{
public:
    struct Span
    {
        int start = 0;         // ring index of the oldest sample to read
        int count = 0;         // samples to read, oldest first, wrapping at the ring's end
        bool overrun = false;  // more arrived than the ring holds: the whole ring is given
        float density = 1.0f;  // how many times the ring was filled, for the deposit energy
    };

    explicit RingCursor (int ringSize = 512) noexcept : size (ringSize) {}

    // expectedSamples < 0 means no timing is known.
    Span next (int writeIndex, unsigned blockCounter, int expectedSamples) noexcept;

    int getSamplesPerBlock() const noexcept { return samplesPerBlock; }

private:
    static constexpr double kMaxBudget = 1e9;
    static constexpr float kMaxDensity = 4.0f;

    Span read (int writeIndex, unsigned blockCounter, int count, bool overrun, float density) noexcept;

    int size;
    bool primed = false;
    int lastIndex = 0;
    unsigned lastCounter = 0;
    int samplesPerBlock = 0;
    double budget = 0.0;
    double smoothedBudget = 0.0;
};
} // namespace ui
