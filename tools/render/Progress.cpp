/*
 * Draws a percentage that overwrites itself on one terminal line. The constructor decides once
 * whether to show it, update redraws only when the whole percentage changes, and finish wipes the
 * line, through the destructor if need be.
 */
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace render
{
Progress::Progress (std::int64_t totalSamples, double sampleRate)
    : total (totalSamples),
      shown (isatty (STDERR_FILENO) != 0 && sampleRate > 0.0 && (double) totalSamples / sampleRate > kMinSeconds)
{
}

Progress::~Progress() { finish(); }

void Progress::update (std::int64_t samplesDone)
{
    if (! shown || total <= 0)
        return;
    const int percent = (int) (100 * samplesDone / total);
    if (percent == lastPercent)
        return;
    lastPercent = percent;
    std::fprintf (stderr, "\rrendering %3d%%", percent);
    std::fflush (stderr);
}

void Progress::finish()
{
    if (! shown)
        return;
    // "rendering 100%" is 14 characters, so 16 blanks cover it.
    std::fprintf (stderr, "\r%-16s\r", "");
    std::fflush (stderr);
    shown = false;
}
} // namespace render
