#pragma once

#include <cstddef>

/** Counts heap allocations made by the current thread, so that tests can prove
    that audio-thread code allocates nothing. The test programs replace the
    global operator new to feed it. */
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

    /** Called by the test main so that the replacement operators are linked in. */
    void install();
}
