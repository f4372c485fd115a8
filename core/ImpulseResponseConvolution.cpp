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

    /** The head (direct taps, or a transformed partition size), then each stretch's partition size. */
    struct PartitionPlan
    {
        int directTaps = 0;
        int headPartition = 16;
        int numLevels = 0;
        std::array<int, ImpulseResponseConvolution::maxLevels> levelPartitions {};
    };

    // A model of this engine's costs in nanoseconds, taken from its benchmarks
    // on a current x86-64: only the ratios matter. A pair of transforms and a
    // stretch's upkeep (its result added ahead, its spectrum laid out) are
    // paid once per partition's worth of samples, a spectral product once per
    // partition of the response, the direct head's taps with every sample.
    double transformPairCost (int partition) noexcept
    {
        const auto size = 2.0 * partition;
        return 2.0 * (25.0 + 0.07 * size * std::log2 (size)) + 0.5 * size + 100.0;
    }

    double productCost (int partition) noexcept
    {
        return 5.0 + 0.2 * (double) AlignedFloatBuffer::alignedLength ((size_t) partition + 1);
    }

    double directCost (int taps) noexcept
    {
        return 0.6 + 0.03 * taps;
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
        auto cost = plan.directTaps > 0 ? directCost (plan.directTaps) : stretchCost (plan.headPartition, headEnd);
        for (int level = 0; level < plan.numLevels; ++level)
        {
            const auto start = plan.levelPartitions[(size_t) level];
            const auto end = level + 1 < plan.numLevels ? plan.levelPartitions[(size_t) level + 1] : length;
            cost += stretchCost (start, end - start);
        }
        return cost;
    }

    /** The cheapest stretches behind a head that ends at headEnd, by the
        model: every choice of up to maxLevels power-of-two sizes from smallestChoice up to the
        longest allowed (a stretch in partitions of P starts P samples in, so
        only sizes below the response's length take part). A head that ends at
        firstLevel > 0 needs a stretch of that size first. */
    PartitionPlan cheapestLevels (PartitionPlan plan, int firstLevel, int smallestChoice, int length,
                                  int longestPartition) noexcept
    {
        constexpr auto maxLevels = ImpulseResponseConvolution::maxLevels;
        std::array<int, 16> candidates {};
        int numCandidates = 0;
        for (auto size = smallestChoice; size <= longestPartition && size < length && numCandidates < 16; size *= 2)
            candidates[(size_t) numCandidates++] = size;

        const auto numFixed = firstLevel > 0 ? 1 : 0;
        plan.numLevels = numFixed;
        if (numFixed > 0)
            plan.levelPartitions[0] = firstLevel;

        auto best = plan;
        auto bestCost = planCost (best, length);

        for (int choice = 1; choice < (1 << numCandidates); ++choice)
        {
            if (__builtin_popcount ((unsigned) choice) > maxLevels - numFixed)
                continue;

            auto candidate = plan;
            for (int k = 0; k < numCandidates; ++k)
                if ((choice & (1 << k)) != 0)
                    candidate.levelPartitions[(size_t) candidate.numLevels++] = candidates[(size_t) k];

            const auto cost = planCost (candidate, length);
            if (cost < bestCost)
            {
                best = candidate;
                bestCost = cost;
            }
        }
        return best;
    }

    /** The cheapest plan by the model: a head transformed with every block
        (partitions of the block size) or a direct head of 16 to 128 taps,
        each with the cheapest stretches behind it. */
    PartitionPlan planPartitions (int headPartition, int length, int longestPartition) noexcept
    {
        PartitionPlan transformed;
        transformed.headPartition = headPartition;
        auto best = cheapestLevels (transformed, 0, 2 * headPartition, length, longestPartition);
        auto bestCost = planCost (best, length);

        for (int taps = 16; taps <= juce::jmin (128, longestPartition); taps *= 2)
        {
            PartitionPlan direct;
            direct.directTaps = taps;
            const auto plan = length <= taps ? direct : cheapestLevels (direct, taps, 2 * taps, length, longestPartition);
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

    directTaps = plan.directTaps;
    numLevels = plan.numLevels;
    headLength = numLevels > 0 ? plan.levelPartitions[0] : maxLength;

    if (directTaps > 0)
    {
        direct.prepare (directTaps, numSets);
        head.release();
    }
    else
    {
        head.prepare (plan.headPartition, headLength, numSets, UniformPartitionedConvolution::Timing::immediate);
    }

    for (int level = numLevels; level < maxLevels; ++level)
        levels[(size_t) level].release();

    // From the last stretch back: each one ends where the next one starts.
    for (int level = numLevels - 1; level >= 0; --level)
    {
        const auto start = plan.levelPartitions[(size_t) level];
        levels[(size_t) level].prepare (start, levelEnd (level) - start, numSets,
                                        UniformPartitionedConvolution::Timing::onePartitionLate);
    }

    // Room for the longest stretch's two partitions, and for the direct head's
    // history with the most samples it takes at once.
    const auto longestLevel = numLevels > 0 ? plan.levelPartitions[(size_t) numLevels - 1] : 0;
    ringSize = juce::nextPowerOfTwo (juce::jmax (64, 2 * longestLevel, 2 * directTaps));
    const auto usesRings = directTaps > 0 || numLevels > 0;
    inputRingStride = AlignedFloatBuffer::alignedLength ((size_t) (2 * ringSize + DirectFormFir::readPastEnd));
    inputRings.allocate (usesRings ? inputRingStride * UniformPartitionedConvolution::maxChannels : 0);
    tailRings.allocate (numLevels > 0 ? (size_t) (ringSize * UniformPartitionedConvolution::maxChannels * numSets) : 0);
    clock = 0;

    fadeLength = juce::jmax (1, (int) std::floor (fadeSeconds * spec.sampleRate));
    fadeGains.allocate ((size_t) maxBlockSize);
    previousOutput.allocate ((size_t) maxBlockSize);

    currentSet = 0;
    responseLength = 0;
    prepared = true;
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
    if (! prepared || isFading())
        return false;

    const auto fade = running && hasResponse && numSets > 1;
    const auto set = fade ? 1 - currentSet : currentSet;

    const auto numChannels = juce::jmin (response.getNumChannels(), UniformPartitionedConvolution::maxChannels);
    const auto length = juce::jmin (response.getNumSamples(), maxLength);
    const auto* const* channels = response.getArrayOfReadPointers();

    if (directTaps > 0)
        direct.setResponse (set, channels, numChannels, juce::jmin (length, headLength));
    else
        head.setResponse (set, channels, numChannels, 0, juce::jmin (length, headLength));

    for (int level = 0; level < numLevels; ++level)
    {
        const auto start = levels[(size_t) level].getPartitionSize();
        levels[(size_t) level].setResponse (set, channels, numChannels, start,
                                            juce::jmax (0, juce::jmin (length, levelEnd (level)) - start));
    }
    rebuildTail (set);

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
    inputRings.clear();
    tailRings.clear();
    clock = 0;
    fadeRemaining = 0;
    running = false;
}

void ImpulseResponseConvolution::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (! prepared || ! hasResponse)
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

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getChannelPointer ((size_t) channel) + start;
        float* outputs[] { samples, previousOutput.data() };
        processChannel (channel, samples, numSamples, sets, outputs, numListedSets);

        if (fading)
            applyFade (samples, previousOutput.data(), numSamples);
    }

    clock += (juce::uint32) numSamples;

    if (fading)
        fadeRemaining = juce::jmax (0, fadeRemaining - numSamples);
}

// The helpers of every piece, inlined: a piece is often only a few samples long.
inline __attribute__ ((always_inline)) float* ImpulseResponseConvolution::inputRing (int channel) noexcept
{
    return inputRings.data() + (size_t) channel * inputRingStride;
}

inline __attribute__ ((always_inline)) void ImpulseResponseConvolution::writeInput (int channel, juce::uint32 position, const float* input,
                                             int numSamples) noexcept
{
    // Plain loops: a piece is often only a few samples long, too short to pay for library calls.
    auto* ring = inputRing (channel);
    const auto index = (int) (position & (juce::uint32) (ringSize - 1));
    const auto first = juce::jmin (numSamples, ringSize - index);

    auto* __restrict once = ring + index;
    auto* __restrict twice = ring + index + ringSize;
    for (int i = 0; i < first; ++i)
        once[i] = twice[i] = input[i];

    auto* __restrict wrappedOnce = ring;
    auto* __restrict wrappedTwice = ring + ringSize;
    for (int i = first; i < numSamples; ++i)
        wrappedOnce[i - first] = wrappedTwice[i - first] = input[i];
}

inline __attribute__ ((always_inline)) const float* ImpulseResponseConvolution::inputEndingAt (int channel, juce::uint32 end, int length) noexcept
{
    return inputRing (channel) + (size_t) ((end - (juce::uint32) length) & (juce::uint32) (ringSize - 1));
}

inline __attribute__ ((always_inline)) float* ImpulseResponseConvolution::tailRing (int channel, int set) noexcept
{
    return tailRings.data() + (size_t) ((channel * numSets + set) * ringSize);
}

inline __attribute__ ((always_inline)) void ImpulseResponseConvolution::takeTail (int channel, int set, juce::uint32 position, float* output,
                                           int numSamples) noexcept
{
    auto* ring = tailRing (channel, set);
    const auto index = (int) (position & (juce::uint32) (ringSize - 1));
    const auto first = juce::jmin (numSamples, ringSize - index);

    const auto take = [] (float* __restrict destination, float* __restrict source, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            destination[i] += source[i];
            source[i] = 0.0f;
        }
    };

    take (output, ring + index, first);
    take (output + first, ring, numSamples - first);
}

void ImpulseResponseConvolution::processChannel (int channel, float* samples, int numSamples, const int* sets,
                                                 float* const* outputs, int numListedSets) noexcept
{
    // Pieces end where the shortest stretch's partitions end (the direct head
    // takes at most its own length at once).
    const auto step = numLevels > 0 ? levels[0].getPartitionSize() : directTaps;

    for (int done = 0; done < numSamples;)
    {
        const auto position = clock + (juce::uint32) done;
        const auto count = step > 0 ? juce::jmin (numSamples - done, step - (int) (position & (juce::uint32) (step - 1)))
                                    : numSamples - done;
        const auto* input = samples + done;
        float* pieceOutputs[] { outputs[0] + done, outputs[1] + done };

        // The input goes into the history before the outputs overwrite it.
        if (directTaps > 0 || numLevels > 0)
            writeInput (channel, position, input, count);

        if (directTaps > 0)
        {
            // The tail's part of these samples goes in with the direct taps. A
            // piece never crosses the end of a tail line (it ends where a
            // partition ends, and the lines hold whole partitions).
            const auto* x = inputEndingAt (channel, position + (juce::uint32) count, directTaps + count) + directTaps;
            const auto index = (size_t) (position & (juce::uint32) (ringSize - 1));
            for (int k = 0; k < numListedSets; ++k)
            {
                auto* tail = numLevels > 0 ? tailRing (channel, sets[k]) + index : nullptr;
                direct.process (channel, x, count, sets[k], pieceOutputs[k], tail);
                if (tail != nullptr)
                    std::fill (tail, tail + count, 0.0f);
            }
        }
        else
        {
            head.process (channel, input, count, sets, pieceOutputs, numListedSets);
            if (numLevels > 0)
                for (int k = 0; k < numListedSets; ++k)
                    takeTail (channel, sets[k], position, pieceOutputs[k], count);
        }

        if (numLevels > 0)
        {

            // Each stretch whose partition is now complete adds its next partition's worth of output.
            const auto end = position + (juce::uint32) count;
            for (int level = 0; level < numLevels; ++level)
            {
                auto& stretch = levels[(size_t) level];
                const auto size = stretch.getPartitionSize();
                if ((end & (juce::uint32) (size - 1)) != 0)
                    break;

                stretch.processWindow (channel, inputEndingAt (channel, end, 2 * size), sets, numListedSets);
                for (int k = 0; k < numListedSets; ++k)
                    addToTail (channel, sets[k], end, stretch.getLateOutput (channel, sets[k]), size);
            }
        }

        done += count;
    }
}

void ImpulseResponseConvolution::addToTail (int channel, int set, juce::uint32 position, const float* samples,
                                            int numSamples) noexcept
{
    auto* ring = tailRing (channel, set);
    const auto index = (int) (position & (juce::uint32) (ringSize - 1));
    const auto first = juce::jmin (numSamples, ringSize - index);

    juce::FloatVectorOperations::add (ring + index, samples, first);
    if (first < numSamples)
        juce::FloatVectorOperations::add (ring, samples + first, numSamples - first);
}

void ImpulseResponseConvolution::rebuildTail (int set) noexcept
{
    if (numLevels == 0)
        return;

    // What each stretch has ready for the rest of its current partition, from the set's new response.
    for (int channel = 0; channel < UniformPartitionedConvolution::maxChannels; ++channel)
    {
        auto* ring = tailRing (channel, set);
        std::fill (ring, ring + ringSize, 0.0f);

        for (int level = 0; level < numLevels; ++level)
        {
            const auto& stretch = levels[(size_t) level];
            const auto size = stretch.getPartitionSize();
            const auto done = (int) (clock & (juce::uint32) (size - 1));
            addToTail (channel, set, clock, stretch.getLateOutput (channel, set) + done, size - done);
        }
    }
}

void ImpulseResponseConvolution::applyFade (float* current, const float* previous, int numSamples) noexcept
{
    const auto* gains = fadeGains.data();
    for (int i = 0; i < numSamples; ++i)
        current[i] = previous[i] * gains[i] + current[i] * (1.0f - gains[i]);
}
