#pragma once

#include <cstdint>

namespace render
{
// A percentage on stderr for long renders, when someone is watching: only when stderr is
// a terminal and the audio lasts longer than kMinSeconds. Silent otherwise.
class Progress
{
public:
    static constexpr double kMinSeconds = 5.0;

    Progress (std::int64_t totalSamples, double sampleRate);
    ~Progress();

    void update (std::int64_t samplesDone);
    void finish();

private:
    std::int64_t total;
    bool shown;
    int lastPercent = -1;
};
} // namespace render
