#pragma once

#include <cstdint>

/** The low-level smoother's own source of dither seeds. Each seed lies in
    1 .. 2^31 - 1, every value equally likely, as the C library's generator
    gives them; but the generator belongs to its smoother, so drawing a seed
    takes no lock and touches no state shared with anything else (a smoother
    is reset on the audio thread). A 64-bit counter stepped by an odd constant
    and mixed (splitmix64), its top 31 bits taken. */
class DitherSeedGenerator
{
public:
    explicit DitherSeedGenerator (std::uint64_t seed) noexcept : state (seed) {}

    /** The next seed, from 1 to 2^31 - 1. */
    std::uint32_t next() noexcept;

    /** A starting point that differs from one generator to the next: the
        clock mixed with where the generator lives. For constructors, not for
        the audio thread. */
    static std::uint64_t startingPointFor (const void* owner) noexcept;

    static constexpr std::uint32_t largest = 0x7fffffffu;

private:
    std::uint64_t state;
};
