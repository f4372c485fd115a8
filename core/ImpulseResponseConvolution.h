#pragma once

#include "AlignedFloatBuffer.h"
#include "UniformPartitionedConvolution.h"

#include <juce_dsp/juce_dsp.h>

/** Zero-latency convolution of up to two channels with an impulse response of
    one or two channels, for the audio thread.

    It keeps the behaviour of JUCE's convolution that the chain relies on (no
    latency; channel c uses response channel min (c, channels - 1); output
    channels beyond the second carry the first; a response replaced while
    audio runs is faded in over 50 ms) on an engine that allocates nothing
    after prepare(): the response is transformed where it is loaded, not on a
    loader thread, so it is in place the moment loadResponse() returns.

    A long response is split: its head (headSize samples) runs in partitions
    of the block size, the rest in partitions of headSize, which are computed
    once per headSize samples and arrive exactly in time. */
class ImpulseResponseConvolution
{
public:
    ImpulseResponseConvolution() = default;

    /** Makes room for responses of up to maxResponseLength samples at this
        spec. headSize 0 runs the whole response in block-sized partitions.
        fadesResponseChanges keeps room to run two responses side by side for
        the crossfade. Forgets the response (the signal passes unchanged until
        one is loaded). Allocates: not for the audio thread. */
    void prepare (const juce::dsp::ProcessSpec& spec, int maxResponseLength, int headSizeInSamples,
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

    static constexpr double fadeSeconds = 0.05;

private:
    void processChunk (const juce::dsp::AudioBlock<float>& block, size_t start, int numSamples) noexcept;
    void applyFade (float* current, const float* previous, int numSamples) noexcept;

    UniformPartitionedConvolution head;
    UniformPartitionedConvolution tail;
    int headSize = 0;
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImpulseResponseConvolution)
};
