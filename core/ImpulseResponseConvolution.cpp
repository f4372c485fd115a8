#include "ImpulseResponseConvolution.h"

#include <cmath>

namespace
{
    /** Block-sized partitions: one transform pair per block. Bounded so that a
        host announcing huge blocks but sending small ones still runs cheaply. */
    int headPartitionSizeFor (int maxBlockSize, int longestPartition) noexcept
    {
        const auto size = juce::jlimit (16, 1024, juce::nextPowerOfTwo (juce::jmax (1, maxBlockSize)));
        return juce::jmin (size, longestPartition);
    }

    /** Partition sizes along a response: the head's, then each stretch's. */
    struct PartitionPlan
    {
        int headPartition = 16;
        int numLevels = 0;
        std::array<int, ImpulseResponseConvolution::maxLevels> levelPartitions {};
    };

    // A model of this engine's costs in nanoseconds, taken from its benchmarks
    // on a current x86-64: only the ratios matter. A pair of transforms and the
    // window's upkeep are paid once per partition's worth of samples, a
    // spectral product once per partition of the response.
    double transformPairCost (int partition) noexcept
    {
        const auto size = 2.0 * partition;
        return 2.0 * (25.0 + 0.07 * size * std::log2 (size)) + 0.5 * size;
    }

    double productCost (int partition) noexcept
    {
        return 5.0 + 0.06 * (double) AlignedFloatBuffer::alignedLength ((size_t) partition + 1);
    }

    /** Per sample: `length` samples of the response in partitions of `partition`. */
    double stretchCost (int partition, int length) noexcept
    {
        const auto numPartitions = (length + partition - 1) / partition;
        return (transformPairCost (partition) + numPartitions * productCost (partition)) / partition;
    }

    double planCost (const PartitionPlan& plan, int length) noexcept
    {
        const auto headEnd = plan.numLevels > 0 ? plan.levelPartitions[0] : length;
        auto cost = stretchCost (plan.headPartition, headEnd);
        for (int level = 0; level < plan.numLevels; ++level)
        {
            const auto start = plan.levelPartitions[(size_t) level];
            const auto end = level + 1 < plan.numLevels ? plan.levelPartitions[(size_t) level + 1] : length;
            cost += stretchCost (start, end - start);
        }
        return cost;
    }

    /** The cheapest plan by the model, among every choice of up to maxLevels
        power-of-two sizes between twice the head's partition and the longest
        allowed (a stretch in partitions of P starts P samples in, so only
        sizes below the response's length take part). */
    PartitionPlan planPartitions (int headPartition, int length, int longestPartition) noexcept
    {
        std::array<int, 16> candidates {};
        int numCandidates = 0;
        for (auto size = 2 * headPartition; size <= longestPartition && size < length && numCandidates < 16; size *= 2)
            candidates[(size_t) numCandidates++] = size;

        PartitionPlan best;
        best.headPartition = headPartition;
        auto bestCost = planCost (best, length);

        for (int choice = 1; choice < (1 << numCandidates); ++choice)
        {
            if (__builtin_popcount ((unsigned) choice) > ImpulseResponseConvolution::maxLevels)
                continue;

            PartitionPlan plan;
            plan.headPartition = headPartition;
            for (int k = 0; k < numCandidates; ++k)
                if ((choice & (1 << k)) != 0)
                    plan.levelPartitions[(size_t) plan.numLevels++] = candidates[(size_t) k];

            const auto cost = planCost (plan, length);
            if (cost < bestCost)
            {
                best = plan;
                bestCost = cost;
            }
        }
        return best;
    }
}

void ImpulseResponseConvolution::prepare (const juce::dsp::ProcessSpec& spec, int maxResponseLength,
                                          int longestPartition, bool fadesResponseChanges)
{
    maxLength = juce::jmax (1, maxResponseLength);
    maxBlockSize = juce::jmax (1, (int) spec.maximumBlockSize);
    numSets = fadesResponseChanges ? 2 : 1;

    const auto longest = longestPartition > 0 ? juce::jmax (64, juce::nextPowerOfTwo (longestPartition))
                                              : defaultLongestPartition;
    const auto plan = planPartitions (headPartitionSizeFor (maxBlockSize, longest), maxLength, longest);

    numLevels = plan.numLevels;
    headLength = numLevels > 0 ? plan.levelPartitions[0] : maxLength;
    head.prepare (plan.headPartition, headLength, numSets, UniformPartitionedConvolution::Timing::immediate);

    for (int level = numLevels; level < maxLevels; ++level)
        levels[(size_t) level].release();

    // From the last stretch back: each one ends where the next one starts.
    for (int level = numLevels - 1; level >= 0; --level)
    {
        const auto start = plan.levelPartitions[(size_t) level];
        levels[(size_t) level].prepare (start, levelEnd (level) - start, numSets,
                                        UniformPartitionedConvolution::Timing::onePartitionLate);
    }

    fadeLength = juce::jmax (1, (int) std::floor (fadeSeconds * spec.sampleRate));
    fadeGains.allocate ((size_t) maxBlockSize);
    previousOutput.allocate ((size_t) maxBlockSize);
    const auto stride = AlignedFloatBuffer::alignedLength ((size_t) maxBlockSize);
    tailOutputs.allocate (numLevels > 0 ? stride * 2 : 0);
    levelOutputs.allocate (numLevels > 1 ? stride * 2 : 0);

    currentSet = 0;
    responseLength = 0;
    hasResponse = false;
    running = false;
    fadeRemaining = 0;
}

int ImpulseResponseConvolution::levelEnd (int level) const noexcept
{
    return level + 1 < numLevels ? levels[(size_t) level + 1].getPartitionSize() : maxLength;
}

bool ImpulseResponseConvolution::loadResponse (const juce::AudioBuffer<float>& response) noexcept
{
    if (! head.isPrepared() || isFading())
        return false;

    const auto fade = running && hasResponse && numSets > 1;
    const auto set = fade ? 1 - currentSet : currentSet;

    const auto numChannels = juce::jmin (response.getNumChannels(), UniformPartitionedConvolution::maxChannels);
    const auto length = juce::jmin (response.getNumSamples(), maxLength);
    const auto* const* channels = response.getArrayOfReadPointers();
    head.setResponse (set, channels, numChannels, 0, juce::jmin (length, headLength));
    for (int level = 0; level < numLevels; ++level)
    {
        const auto start = levels[(size_t) level].getPartitionSize();
        levels[(size_t) level].setResponse (set, channels, numChannels, start,
                                            juce::jmax (0, juce::jmin (length, levelEnd (level)) - start));
    }

    currentSet = set;
    responseLength = numChannels > 0 ? length : 0;
    hasResponse = true;
    fadeRemaining = fade ? fadeLength : 0;
    return true;
}

void ImpulseResponseConvolution::reset() noexcept
{
    head.reset();
    for (auto& level : levels)
        level.reset();
    fadeRemaining = 0;
    running = false;
}

void ImpulseResponseConvolution::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (! head.isPrepared() || ! hasResponse)
        return;

    const auto& block = context.getOutputBlock();
    const auto numSamples = (int) block.getNumSamples();
    running = true;

    for (int start = 0; start < numSamples; start += maxBlockSize)
        processChunk (block, (size_t) start, juce::jmin (maxBlockSize, numSamples - start));

    // Channels beyond the two convolved ones carry the first.
    for (size_t channel = UniformPartitionedConvolution::maxChannels; channel < block.getNumChannels(); ++channel)
        block.getSingleChannelBlock (channel).copyFrom (block.getSingleChannelBlock (0));
}

void ImpulseResponseConvolution::processChunk (const juce::dsp::AudioBlock<float>& block, size_t start,
                                               int numSamples) noexcept
{
    const auto numChannels = (int) juce::jmin (block.getNumChannels(), (size_t) UniformPartitionedConvolution::maxChannels);
    const auto fading = isFading();

    if (fading)
    {
        // The old response's weight falls linearly from 1 to 0 over the fade.
        auto* gains = fadeGains.data();
        auto remaining = fadeRemaining;
        for (int i = 0; i < numSamples; ++i)
        {
            remaining = juce::jmax (0, remaining - 1);
            gains[i] = (float) remaining / (float) fadeLength;
        }
    }

    const int sets[] { currentSet, 1 - currentSet };
    const auto numListedSets = fading ? 2 : 1;
    const auto tailStride = AlignedFloatBuffer::alignedLength ((size_t) maxBlockSize);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getChannelPointer ((size_t) channel) + start;
        float* outputs[] { samples, previousOutput.data() };

        if (numLevels > 0)
        {
            // The stretches read the input before the head overwrites it.
            processLevels (channel, samples, numSamples, sets, numListedSets);
            head.process (channel, samples, numSamples, sets, outputs, numListedSets);

            for (int k = 0; k < numListedSets; ++k)
                juce::FloatVectorOperations::add (outputs[k], tailOutputs.data() + (size_t) k * tailStride, numSamples);
        }
        else
        {
            head.process (channel, samples, numSamples, sets, outputs, numListedSets);
        }

        if (fading)
            applyFade (samples, previousOutput.data(), numSamples);
    }

    if (fading)
        fadeRemaining = juce::jmax (0, fadeRemaining - numSamples);
}

void ImpulseResponseConvolution::processLevels (int channel, const float* input, int numSamples, const int* sets,
                                                int numListedSets) noexcept
{
    const auto stride = AlignedFloatBuffer::alignedLength ((size_t) maxBlockSize);
    float* sums[] { tailOutputs.data(), tailOutputs.data() + stride };
    float* results[] { levelOutputs.data(), levelOutputs.data() + stride };

    levels[0].process (channel, input, numSamples, sets, sums, numListedSets);

    for (int level = 1; level < numLevels; ++level)
    {
        levels[(size_t) level].process (channel, input, numSamples, sets, results, numListedSets);
        for (int k = 0; k < numListedSets; ++k)
            juce::FloatVectorOperations::add (sums[k], results[k], numSamples);
    }
}

void ImpulseResponseConvolution::applyFade (float* current, const float* previous, int numSamples) noexcept
{
    const auto* gains = fadeGains.data();
    for (int i = 0; i < numSamples; ++i)
        current[i] = previous[i] * gains[i] + current[i] * (1.0f - gains[i]);
}
