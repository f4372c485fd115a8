#pragma once

#include "AlignedFloatBuffer.h"

#include <array>

/** The first taps of an impulse response applied in the time domain, for up
    to two channels and two response sets (a convolution's head: no transform
    and no per-block set-up, so its cost per sample is the same for any block
    size).

    The input history lives with the caller (a convolution keeps it for its
    partitions anyway): process() reads the numTaps - 1 samples before the
    block from the input pointer backwards (and one more). The arithmetic runs in the widest
    vector instructions this CPU has, chosen once at run time. Everything is
    allocated in prepare(). */
class DirectFormFir
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int maxSets = 2;

    /** Samples past the block that process() may read (never uses): the input
        must stay readable up to numSamples + readPastEnd. */
    static constexpr int readPastEnd = 16;

    DirectFormFir() = default;

    /** numTaps: a multiple of 16. Clears every set. Not for the audio thread. */
    void prepare (int numTaps, int numSets);

    /** Set `set` uses the first numTaps samples (fewer: zeros after them) of
        each response channel; channel c of the input uses response channel
        min (c, numResponseChannels - 1). No allocation. */
    void setResponse (int set, const float* const* responseChannels, int numResponseChannels, int length) noexcept;

    /** output[i] = addend[i] + sum over k of tap[k] * input[i - k], for i below
        numSamples (no addend: null). input[-numTaps] .. input[numSamples +
        readPastEnd - 1] must be readable (the first and the last of them only
        fill vector loads); output may not overlap the input. Taking the
        addend here saves a pass over the output that would have to wait for
        the kernel's last stores. */
    void process (int channel, const float* input, int numSamples, int set, float* output,
                  const float* addend = nullptr) const noexcept;

    int getNumTaps() const noexcept { return numTaps; }

    using Kernel = void (*) (const float* input, const float* taps, int numTaps, float* output, int numSamples,
                             const float* addend) noexcept;

    enum class InstructionSet { portable, avx2, avx512 };

    /** The kernel written for an instruction set, or nullptr where this CPU lacks it. */
    static Kernel kernelFor (InstructionSet instructionSet) noexcept;

    /** Runs this kernel from now on instead of the fastest one (to compare them). */
    void useKernel (Kernel newKernel) noexcept { kernel = newKernel; }

private:
    const float* tapsOf (int set, int responseChannel) const noexcept;

    Kernel kernel = nullptr;
    int numTaps = 0;
    int numSets = 0;
    std::array<int, maxSets> setResponseChannels {};
    AlignedFloatBuffer taps;
};
