#pragma once

namespace dsp
{
// For loops that can carry independent work along in their recursion (called once per
// step, so that two waits overlap): the work of a caller with nothing to carry.
struct NothingAlongside
{
    void operator()() const noexcept {}
};
} // namespace dsp
