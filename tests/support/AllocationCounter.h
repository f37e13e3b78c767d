#pragma once

#include <cstddef>

// Counts heap allocations and frees made by the calling thread while armed. The whole
// test executable's malloc family is routed through the counter (glibc only; sanitizer
// builds keep their own allocator and report the counter as unavailable).
namespace test
{
struct AllocationCount
{
    size_t allocations = 0;
    size_t frees = 0;
};

bool allocationCountingAvailable();

class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    AllocationCount count() const;
};
} // namespace test
