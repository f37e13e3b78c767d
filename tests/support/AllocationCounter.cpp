/*
 * Replaces the C allocation functions with versions that count their calls and pass them on to
 * glibc's own __libc_ entry points. Counting happens only while a ScopedAllocationCounter is
 * alive, and only on the thread that built it. Plain C++ new and delete normally show up as well,
 * since the standard library builds them on malloc and free. Where a sanitizer is detected or
 * glibc is absent, the replacements are left out and allocationCountingAvailable returns false, so
 * tests must ask it first.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  #define HALCYRA_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
  #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    #define HALCYRA_COUNT_ALLOCATIONS 0
  #endif
#endif
#ifndef HALCYRA_COUNT_ALLOCATIONS
  #if defined(__GLIBC__)
    #define HALCYRA_COUNT_ALLOCATIONS 1
  #else
    #define HALCYRA_COUNT_ALLOCATIONS 0
  #endif
#endif

namespace
{
std::atomic<bool> armed { false };
pthread_t armedThread {};
std::atomic<size_t> allocations { 0 };
std::atomic<size_t> frees { 0 };

inline bool counting() noexcept
{
    return armed.load (std::memory_order_relaxed) && pthread_equal (pthread_self(), armedThread);
}
} // namespace

#if HALCYRA_COUNT_ALLOCATIONS
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    if (counting())
        allocations.fetch_add (1, std::memory_order_relaxed);
    return __libc_malloc (size);
}

void* calloc (size_t n, size_t size)
{
    if (counting())
        allocations.fetch_add (1, std::memory_order_relaxed);
    return __libc_calloc (n, size);
}

void* realloc (void* p, size_t size)
{
    if (counting())
        allocations.fetch_add (1, std::memory_order_relaxed);
    return __libc_realloc (p, size);
}

void* memalign (size_t alignment, size_t size)
{
    if (counting())
        allocations.fetch_add (1, std::memory_order_relaxed);
    return __libc_memalign (alignment, size);
}

// Goes through memalign above and is therefore counted once.
void* aligned_alloc (size_t alignment, size_t size) { return memalign (alignment, size); }

int posix_memalign (void** out, size_t alignment, size_t size)
{
    *out = memalign (alignment, size);
    return *out != nullptr ? 0 : 12; // ENOMEM
}

void free (void* p)
{
    if (p != nullptr && counting())
        frees.fetch_add (1, std::memory_order_relaxed);
    __libc_free (p);
}
}
#endif

namespace test
{
bool allocationCountingAvailable() { return HALCYRA_COUNT_ALLOCATIONS != 0; }

ScopedAllocationCounter::ScopedAllocationCounter()
{
    // The state is global, so a second counter built inside a first would restart its totals, and
    // its end would stop the counting for both.
    allocations = 0;
    frees = 0;
    armedThread = pthread_self();
    armed = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter() { armed = false; }

AllocationCount ScopedAllocationCounter::count() const { return { allocations.load(), frees.load() }; }
} // namespace test
