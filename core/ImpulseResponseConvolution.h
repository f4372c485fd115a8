#pragma once

#include "AlignedFloatBuffer.h"
#include "DirectFormFir.h"
#include "UniformPartitionedConvolution.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

/** Zero-latency convolution of up to two channels with an impulse response of
    one or two channels, for the audio thread.

    It keeps the behaviour of JUCE's convolution that the chain relies on (no
    latency; channel c uses response channel min (c, channels - 1); output
    channels beyond the second carry the first; a response replaced while
    audio runs is faded in over 50 ms) on an engine that allocates nothing
    after prepare(): the response is transformed where it is loaded, not on a
    loader thread, so it is in place the moment loadResponse() returns.

    The response is cut into pieces that grow along it. Its first samples,
    the head, run either directly in the time domain (a short FIR: the same
    cost per sample at any block size) or, for long blocks, in partitions of
    the block size transformed with every block. Behind the head come up to
    maxLevels stretches, each in partitions of its own size P that start P
    samples into the response: each stretch's partitions, computed once per
    P samples as soon as P input samples have arrived, land exactly in time,
    so nothing has latency. The stretches share one input history and add
    their results into one output line per channel, so a block costs them
    nothing but at their partitions' ends. The sizes are chosen at prepare()
    for the response length and block size, by a cost model of the
    transforms, the spectral products and the direct taps: short blocks then
    cost about what long blocks cost per sample. */
class ImpulseResponseConvolution
{
public:
    ImpulseResponseConvolution() = default;

    /** Makes room for responses of up to maxResponseLength samples at this
        spec. longestPartition limits the partition size (a power of two, 64 or
        more; 0 leaves the choice to the engine).
        fadesResponseChanges keeps room to run two responses side by side for
        the crossfade. Forgets the response (the signal passes unchanged until
        one is loaded). Allocates: not for the audio thread. */
    void prepare (const juce::dsp::ProcessSpec& spec, int maxResponseLength, int longestPartition,
                  bool fadesResponseChanges);

    /** Uses this response from the next sample on (1 or 2 channels; samples
        beyond the prepared length are dropped). Right after prepare() or
        reset() it replaces the response at once; while audio runs it fades
        from the old response to the new one over 50 ms when prepared for
        fades. Returns false, loading nothing, while an earlier fade still
        runs. No allocation. */
    bool loadResponse (const juce::AudioBuffer<float>& response) noexcept;

    bool isFading() const noexcept { return fadeRemaining > 0; }

    /** Clears the history and ends a fade (the newest response stays). */
    void reset() noexcept;

    /** Convolves the block in place. Before prepare() the block is left as it is. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Samples of the response in use: 0 before one is loaded. */
    int getResponseLength() const noexcept { return responseLength; }

    /** Taps of the time-domain head: 0 when the head runs in transformed partitions. */
    int getDirectHeadTaps() const noexcept { return directTaps; }

    /** The transformed head's partition size: 0 when the head runs in the time domain. */
    int getHeadPartitionSize() const noexcept { return directTaps > 0 ? 0 : head.getPartitionSize(); }

    /** The stretches behind the head, and the partition size of each (it is also where the stretch starts). */
    int getNumLevels() const noexcept { return numLevels; }
    int getLevelPartitionSize (int level) const noexcept { return levels[(size_t) level].getPartitionSize(); }

    static constexpr double fadeSeconds = 0.05;
    static constexpr int maxLevels = 6;
    static constexpr int defaultLongestPartition = 8192;

private:
    void processChunk (const juce::dsp::AudioBlock<float>& block, size_t start, int numSamples) noexcept;
    void processChannel (int channel, float* samples, int numSamples, const int* sets, float* const* outputs,
                         int numListedSets) noexcept;
    void applyFade (float* current, const float* previous, int numSamples) noexcept;

    int levelEnd (int level) const noexcept;

    // The shared input history: each sample is written twice, ringSize apart,
    // so that any stretch of up to ringSize samples lies in one piece.
    float* inputRing (int channel) noexcept;
    void writeInput (int channel, juce::uint32 position, const float* input, int numSamples) noexcept;
    const float* inputEndingAt (int channel, juce::uint32 end, int length) noexcept;

    // The stretches' results, added ahead of time, per channel and set.
    float* tailRing (int channel, int set) noexcept;
    void takeTail (int channel, int set, juce::uint32 position, float* output, int numSamples) noexcept;
    void addToTail (int channel, int set, juce::uint32 position, const float* samples, int numSamples) noexcept;
    void rebuildTail (int set) noexcept;

    DirectFormFir direct;
    UniformPartitionedConvolution head;
    std::array<UniformPartitionedConvolution, maxLevels> levels;
    int directTaps = 0;
    int numLevels = 0;
    int headLength = 0;
    int maxLength = 0;
    int maxBlockSize = 0;
    int numSets = 1;
    int currentSet = 0;
    int responseLength = 0;
    bool prepared = false;
    bool hasResponse = false;
    bool running = false;
    int fadeLength = 0;
    int fadeRemaining = 0;

    int ringSize = 0;
    size_t inputRingStride = 0;
    juce::uint32 clock = 0;

    AlignedFloatBuffer fadeGains;
    AlignedFloatBuffer previousOutput;
    AlignedFloatBuffer inputRings;
    AlignedFloatBuffer tailRings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImpulseResponseConvolution)
};
