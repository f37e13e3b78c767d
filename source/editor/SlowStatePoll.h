#pragma once

#include <algorithm>

namespace ui
{
// When the editor polls its slow state (order, dimming, preset display, needle targets,
// sidechain keys): on the display frame nearest each 1/30 s. The poll rides on the frame
// callback the framework runs anyway; a timer of its own would wake the timer thread and
// the message thread half as often again as the frames do, which costs more here than
// the poll itself.
struct SlowStatePoll
{
    static constexpr double kInterval = 1.0 / 30.0;

    bool hasPolled = false;
    double lastPoll = 0.0;

    // Whether a frame at time t (seconds) polls; framePeriod is the frame clock's, 0 until
    // known. A frame up to half a period early counts as on time. The first frame polls,
    // and so does one whose clock ran back or stalled.
    bool due (double t, double framePeriod) noexcept
    {
        const auto slack = framePeriod > 0.0 ? 0.5 * std::min (framePeriod, kInterval) : 0.0;
        const auto since = t - lastPoll;
        if (hasPolled && since >= 0.0 && since < kInterval - slack)
            return false;
        hasPolled = true;
        lastPoll = t;
        return true;
    }
};
} // namespace ui
