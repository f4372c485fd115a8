#pragma once

#include "AlignedFloatBuffer.h"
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

    The response is cut into partitions that grow along it: its head runs in
    partitions of the block size, transformed with every block so that the
    output has no latency; behind it come up to maxLevels stretches, each in
    partitions of its own size P that start P samples into the response, so
    that each stretch's partitions, computed once per P samples as soon as P
    input samples have arrived, land exactly in time. The sizes are chosen at
    prepare() for the response length and block size, by a cost model of the
    transforms and the spectral products: short blocks with a long response
    then cost little more per sample than long blocks. */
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

    int getHeadPartitionSize() const noexcept { return head.getPartitionSize(); }

    /** The stretches behind the head, and the partition size of each (it is also where the stretch starts). */
    int getNumLevels() const noexcept { return numLevels; }
    int getLevelPartitionSize (int level) const noexcept { return levels[(size_t) level].getPartitionSize(); }

    static constexpr double fadeSeconds = 0.05;
    static constexpr int maxLevels = 4;
    static constexpr int defaultLongestPartition = 8192;

private:
    void processChunk (const juce::dsp::AudioBlock<float>& block, size_t start, int numSamples) noexcept;
    void applyFade (float* current, const float* previous, int numSamples) noexcept;

    int levelEnd (int level) const noexcept;
    void processLevels (int channel, const float* input, int numSamples, const int* sets, int numListedSets) noexcept;

    UniformPartitionedConvolution head;
    std::array<UniformPartitionedConvolution, maxLevels> levels;
    int numLevels = 0;
    int headLength = 0;
    int maxLength = 0;
    int maxBlockSize = 0;
    int numSets = 1;
    int currentSet = 0;
    int responseLength = 0;
    bool hasResponse = false;
    bool running = false;
    int fadeLength = 0;
    int fadeRemaining = 0;

    AlignedFloatBuffer fadeGains;
    AlignedFloatBuffer previousOutput;
    AlignedFloatBuffer tailOutputs;
    AlignedFloatBuffer levelOutputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImpulseResponseConvolution)
};
