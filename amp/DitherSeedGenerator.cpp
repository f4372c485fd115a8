#include "DitherSeedGenerator.h"

#include <chrono>

namespace
{
    std::uint64_t mixed (std::uint64_t z) noexcept
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
}

std::uint32_t DitherSeedGenerator::next() noexcept
{
    // Zero is drawn once in 2^31 and skipped, as the smoother always has.
    for (;;)
    {
        state += 0x9e3779b97f4a7c15ull;
        const auto seed = static_cast<std::uint32_t> (mixed (state) >> 33);
        if (seed != 0)
            return seed;
    }
}

std::uint64_t DitherSeedGenerator::startingPointFor (const void* owner) noexcept
{
    const auto ticks = static_cast<std::uint64_t> (std::chrono::steady_clock::now().time_since_epoch().count());
    return mixed (ticks ^ mixed (static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (owner))));
}
