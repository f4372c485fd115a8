#pragma once

#include <cstddef>

/** Counts heap allocations made by the current thread, so that tests can prove
    that audio-thread code allocates nothing.

    Everything is seen: operator new in all its forms and the C library's
    malloc, calloc, realloc, memalign, posix_memalign, aligned_alloc, valloc
    and pvalloc, also when a library (FFTW, Rubber Band, JUCE) calls them.
    The test programs replace those functions and forward them to the C
    library's allocator (under AddressSanitizer, whose allocator must stay in
    charge, the sanitizer's allocation hook counts instead). The count is per
    thread: a Scope on the audio thread sees only the audio thread's
    allocations, not those of loader or message threads running meanwhile. */
namespace AllocationCounter
{
    std::size_t allocationsOnThisThread();

    /** Records the count when built; allocationsSince() tells how many followed. */
    class Scope
    {
    public:
        Scope() : start (allocationsOnThisThread()) {}
        std::size_t allocationsSince() const { return allocationsOnThisThread() - start; }

    private:
        std::size_t start;
    };

    /** Called by the test main so that the replacement functions are linked in. */
    void install();
}
