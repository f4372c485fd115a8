#pragma once

#include "AlignedFloatBuffer.h"
#include "RealFft.h"
#include "SpectralKernels.h"

#include <array>

/** Convolution with one stretch of an impulse response cut into partitions of
    equal size, computed in the frequency domain (uniformly partitioned
    overlap-save, with a delay line of input spectra).

    Up to two channels each keep their own input history; up to two response
    sets share that history, so that a convolution can run the old and the
    new response side by side while it crossfades between them.

    Timing::immediate gives zero latency for any block size: a partition that
    is still filling is transformed again with every call, and the sums of the
    older partitions are made once per partition. Timing::onePartitionLate
    gives its output exactly one partition late (a response stretch that
    starts a partition into the response then lands in time) and does all its
    work once per partition.

    Everything is allocated in prepare(); nothing else allocates, locks or
    waits. */
class UniformPartitionedConvolution
{
public:
    enum class Timing { immediate, onePartitionLate };

    static constexpr int maxChannels = 2;
    static constexpr int maxSets = 2;

    UniformPartitionedConvolution() = default;

    /** partitionSize: a power of two, 16 or more. maxLength: the longest
        response stretch a set will hold. Clears every set and the history. */
    void prepare (int partitionSize, int maxLength, int numSets, Timing timing);

    /** Set `set` convolves with `length` samples (at most maxLength) taken from
        `offset` of each response channel; channel c of the input uses response
        channel min (c, numResponseChannels - 1). Can be called between any two
        process() calls: the new set picks up the history at once. */
    void setResponse (int set, const float* const* responseChannels, int numResponseChannels, int offset,
                      int length) noexcept;

    /** Convolves numSamples of one channel with each of the listed sets,
        writing set sets[k]'s output to outputs[k]. The input may be outputs[0]. */
    void process (int channel, const float* input, int numSamples, const int* sets, float* const* outputs,
                  int numListedSets) noexcept;

    /** For Timing::onePartitionLate, fed by a caller that keeps the input
        history itself: one partition of input has just completed, and
        `window` holds the last 2 x partitionSize input samples (aligned as
        AlignedFloatBuffer aligns, the newest last). Computes each listed
        set's output for the next partitionSize samples, read with
        getLateOutput(). Use either this or process() on one object. */
    void processWindow (int channel, const float* window, const int* sets, int numListedSets) noexcept;

    /** The output a late convolution has ready for the samples of the
        partition that now fills (kept up to date by setResponse() too). */
    const float* getLateOutput (int channel, int set) const noexcept
    {
        return lateOutputs.data() + (size_t) ((channel * numSets + set) * partitionSize);
    }

    /** Clears the history of every channel; the sets stay. */
    void reset() noexcept;

    /** Frees everything: unprepared again. */
    void release() noexcept;

    int getPartitionSize() const noexcept { return partitionSize; }
    bool isPrepared() const noexcept { return partitionSize > 0; }

private:
    float* responseSpectrum (int set, int responseChannel, int partition) noexcept;
    float* historySpectrum (int channel, int slot) noexcept;
    float* window (int channel) noexcept;
    float* sums (int channel, int set) noexcept;
    float* lateOutput (int channel, int set) noexcept;

    void transformWindow (int channel) noexcept;
    void transformInto (int channel, const float* samples) noexcept;
    void sumOlderPartitions (int channel, int set, int newestSlot, int firstPartition) noexcept;
    void computeOutput (int channel, int set, bool withSums) noexcept;
    void computeLateOutput (int channel, int set, int newestSlot) noexcept;
    void advance (int channel) noexcept;

    void processImmediate (int channel, const float* input, int numSamples, const int* sets, float* const* outputs,
                           int numListedSets) noexcept;
    void processLate (int channel, const float* input, int numSamples, const int* sets, float* const* outputs,
                      int numListedSets) noexcept;

    const SpectralKernels& kernels = SpectralKernels::best();
    RealFft fft;
    Timing timing = Timing::immediate;
    int partitionSize = 0;
    int numBins = 0;
    int binStride = 0;
    int numSlots = 0;
    int numSets = 0;

    std::array<int, maxSets> setPartitions {};
    std::array<int, maxSets> setResponseChannels {};
    std::array<int, maxChannels> position {};
    std::array<int, maxChannels> newestSlot {};

    AlignedFloatBuffer responseSpectra;
    AlignedFloatBuffer history;
    AlignedFloatBuffer windows;
    AlignedFloatBuffer partialSums;
    AlignedFloatBuffer lateOutputs;
    AlignedFloatBuffer spectrumScratch;
    AlignedFloatBuffer productScratch;
    AlignedFloatBuffer timeScratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UniformPartitionedConvolution)
};
