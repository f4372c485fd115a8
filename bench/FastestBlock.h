#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

/** Times each pass of a benchmark loop and keeps the fastest: on a machine
    shared with other work, the fastest pass is the truest measure of the code
    itself (the mean also carries whatever else the machine was doing). */
class FastestBlock
{
public:
    void start() noexcept { began = std::chrono::steady_clock::now(); }

    void stop() noexcept
    {
        fastest = std::min (fastest, std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count());
    }

    /** The fastest pass per item, in seconds (shown with an SI prefix: "n" is nanoseconds). */
    benchmark::Counter perItem (double itemsPerPass) const { return benchmark::Counter (fastest / itemsPerPass); }

private:
    std::chrono::steady_clock::time_point began;
    double fastest = std::numeric_limits<double>::max();
};
