/*
 * Convolves each of up to maxChannels input channels with up to maxSets responses by uniformly
 * partitioned overlap-save in the frequency domain; prepare sizes every buffer and must come
 * before setResponse and process. Each channel keeps a 2N-sample window (the previous partition,
 * then the one filling), a ring of input spectra indexed by newestSlot, and per set the sums of
 * its older partitions. In immediate timing every call transforms the partly filled window and
 * outputs with no delay; in onePartitionLate timing the spectral work happens once per full
 * partition and output lags by one partition.
 */
#include "UniformPartitionedConvolution.h"

#include <algorithm>
#include <cstring>

void UniformPartitionedConvolution::prepare (int newPartitionSize, int maxLength, int newNumSets, Timing newTiming)
{
    jassert (newPartitionSize >= 16 && juce::isPowerOfTwo (newPartitionSize));
    jassert (newNumSets >= 1 && newNumSets <= maxSets);

    partitionSize = newPartitionSize;
    timing = newTiming;
    // The asserts only act in debug builds, so numSets is clamped as well.
    numSets = juce::jlimit (1, maxSets, newNumSets);
    // A real FFT of size 2N has N + 1 distinct bins; binStride pads that count to the buffer's
    // alignment, and each stored spectrum takes two such blocks.
    numBins = partitionSize + 1;
    binStride = (int) AlignedFloatBuffer::alignedLength ((size_t) numBins);
    // Example: partition size 256 and maxLength 1000 give (1000 + 255) / 256 = 4 slots, so
    // responses are later cut to 1024 samples.
    numSlots = juce::jmax (1, (juce::jmax (1, maxLength) + partitionSize - 1) / partitionSize);

    fft.prepare (2 * partitionSize);

    const auto spectrumSize = (size_t) (2 * binStride);
    responseSpectra.allocate ((size_t) (numSets * maxChannels * numSlots) * spectrumSize);
    history.allocate ((size_t) (maxChannels * numSlots) * spectrumSize);
    windows.allocate ((size_t) (maxChannels * 2 * partitionSize));
    partialSums.allocate ((size_t) (maxChannels * numSets) * spectrumSize);
    lateOutputs.allocate (timing == Timing::onePartitionLate ? (size_t) (maxChannels * numSets * partitionSize) : 0);
    spectrumScratch.allocate (spectrumSize);
    productScratch.allocate (spectrumSize);
    timeScratch.allocate ((size_t) (2 * partitionSize));

    // No set has partitions yet, so every set outputs silence until setResponse gives it some.
    setPartitions.fill (0);
    setResponseChannels.fill (1);
    reset();
}

void UniformPartitionedConvolution::reset() noexcept
{
    // Clears only the audio history; response spectra and per-set partition counts survive.
    history.clear();
    windows.clear();
    partialSums.clear();
    lateOutputs.clear();
    position.fill (0);
    newestSlot.fill (0);
}

void UniformPartitionedConvolution::release() noexcept
{
    partitionSize = 0;
    numSlots = 0;
    for (auto* buffer : { &responseSpectra, &history, &windows, &partialSums, &lateOutputs, &spectrumScratch,
                          &productScratch, &timeScratch })
        *buffer = AlignedFloatBuffer();
}

float* UniformPartitionedConvolution::responseSpectrum (int set, int responseChannel, int partition) noexcept
{
    // Layout is [set][response channel][partition], each entry 2 * binStride floats made of two
    // blocks of binStride.
    return responseSpectra.data() + ((size_t) ((set * maxChannels + responseChannel) * numSlots + partition)) * (size_t) (2 * binStride);
}

float* UniformPartitionedConvolution::historySpectrum (int channel, int slot) noexcept
{
    // Slot newestSlot + p (mod numSlots) holds the input partition p steps older, because advance
    // steps newestSlot backwards.
    return history.data() + ((size_t) (channel * numSlots + slot)) * (size_t) (2 * binStride);
}

float* UniformPartitionedConvolution::window (int channel) noexcept
{
    return windows.data() + (size_t) (channel * 2 * partitionSize);
}

float* UniformPartitionedConvolution::sums (int channel, int set) noexcept
{
    return partialSums.data() + ((size_t) (channel * numSets + set)) * (size_t) (2 * binStride);
}

float* UniformPartitionedConvolution::lateOutput (int channel, int set) noexcept
{
    return lateOutputs.data() + (size_t) ((channel * numSets + set) * partitionSize);
}

void UniformPartitionedConvolution::setResponse (int set, const float* const* responseChannels,
                                                 int numResponseChannels, int offset, int length) noexcept
{
    if (! isPrepared() || set < 0 || set >= numSets)
        return;

    // Length is cut to what prepare made room for, and a response with no channels counts as
    // empty.
    numResponseChannels = juce::jlimit (0, maxChannels, numResponseChannels);
    length = juce::jlimit (0, numSlots * partitionSize, numResponseChannels > 0 ? length : 0);

    // Example: N 256 and length 600 give 3 partitions, the last holding 88 samples followed by
    // zeros.
    const auto numPartitions = (length + partitionSize - 1) / partitionSize;
    setPartitions[(size_t) set] = numPartitions;
    // At least 1, because readers take min(channel, count - 1): a mono response then serves every
    // channel.
    setResponseChannels[(size_t) set] = juce::jmax (1, numResponseChannels);

    // The inverse transform is unnormalised (x 2N): the scale goes into the response.
    const auto scale = 1.0f / (float) (2 * partitionSize);
    auto* time = timeScratch.data();

    for (int responseChannel = 0; responseChannel < numResponseChannels; ++responseChannel)
    {
        for (int partition = 0; partition < numPartitions; ++partition)
        {
            const auto start = partition * partitionSize;
            const auto count = juce::jmin (partitionSize, length - start);

            // Each partition is zero-padded to 2N so that the second half of the circular product
            // equals the linear convolution.
            std::fill (time, time + 2 * partitionSize, 0.0f);
            const auto* source = responseChannels[responseChannel] + offset + start;
            for (int i = 0; i < count; ++i)
                time[i] = source[i] * scale;

            fft.forward (time, spectrumScratch.data());
            auto* destination = responseSpectrum (set, responseChannel, partition);
            kernels.deinterleave (spectrumScratch.data(), destination, destination + binStride, numBins);
        }
    }

    // Pick up the history, so the set's output is right from the next sample on.
    for (int channel = 0; channel < maxChannels; ++channel)
    {
        // Immediate timing sums older partitions only at a partition's start, so a set changed
        // mid-partition needs its sums redone now; at position 0 the next process call does it.
        if (timing == Timing::immediate)
        {
            if (position[(size_t) channel] > 0 && numPartitions > 1)
                sumOlderPartitions (channel, set, newestSlot[(size_t) channel], 1);
        }
        else
        {
            // The late output is recomputed from the last transformed partition, which sits one
            // slot after newestSlot because advance has already stepped back.
            computeLateOutput (channel, set, (newestSlot[(size_t) channel] + 1) % numSlots);
        }
    }
}

void UniformPartitionedConvolution::sumOlderPartitions (int channel, int set, int newest, int firstPartition) noexcept
{
    // Accumulates input spectrum times response spectrum for partitions from firstPartition on,
    // pairing partition p with the input p partitions older; partition 0's product is added later.
    auto* accumulator = sums (channel, set);
    std::fill (accumulator, accumulator + 2 * binStride, 0.0f);

    const auto responseChannel = juce::jmin (channel, setResponseChannels[(size_t) set] - 1);

    for (int partition = firstPartition; partition < setPartitions[(size_t) set]; ++partition)
    {
        const auto* input = historySpectrum (channel, (newest + partition) % numSlots);
        const auto* response = responseSpectrum (set, responseChannel, partition);
        kernels.multiplyAccumulate (accumulator, accumulator + binStride, input, input + binStride, response,
                                    response + binStride, binStride);
    }
}

void UniformPartitionedConvolution::computeOutput (int channel, int set, bool withSums) noexcept
{
    // The newest slot holds the current window's transform, so this adds the direct partition to
    // the sums; the second half of timeScratch is then the current partition's output.
    const auto responseChannel = juce::jmin (channel, setResponseChannels[(size_t) set] - 1);
    const auto* input = historySpectrum (channel, newestSlot[(size_t) channel]);
    const auto* response = responseSpectrum (set, responseChannel, 0);
    const auto* accumulator = withSums ? sums (channel, set) : nullptr;

    kernels.multiplyAddInterleaved (productScratch.data(), accumulator,
                                    accumulator != nullptr ? accumulator + binStride : nullptr, input,
                                    input + binStride, response, response + binStride, numBins);
    fft.inverse (productScratch.data(), timeScratch.data());
}

void UniformPartitionedConvolution::computeLateOutput (int channel, int set, int newest) noexcept
{
    auto* output = lateOutput (channel, set);
    const auto numPartitions = setPartitions[(size_t) set];

    if (numPartitions == 0)
    {
        std::fill (output, output + partitionSize, 0.0f);
        return;
    }

    if (numPartitions > 1)
        sumOlderPartitions (channel, set, newest, 1);

    const auto responseChannel = juce::jmin (channel, setResponseChannels[(size_t) set] - 1);
    const auto* input = historySpectrum (channel, newest);
    const auto* response = responseSpectrum (set, responseChannel, 0);
    const auto* accumulator = numPartitions > 1 ? sums (channel, set) : nullptr;

    kernels.multiplyAddInterleaved (productScratch.data(), accumulator,
                                    accumulator != nullptr ? accumulator + binStride : nullptr, input,
                                    input + binStride, response, response + binStride, numBins);
    fft.inverse (productScratch.data(), timeScratch.data());
    // Only the second half of the inverse transform is free of circular wrap-around, so it alone
    // becomes the partition's output.
    std::copy (timeScratch.data() + partitionSize, timeScratch.data() + 2 * partitionSize, output);
}

void UniformPartitionedConvolution::transformWindow (int channel) noexcept
{
    transformInto (channel, window (channel));
}

void UniformPartitionedConvolution::transformInto (int channel, const float* samples) noexcept
{
    fft.forward (samples, spectrumScratch.data());
    auto* destination = historySpectrum (channel, newestSlot[(size_t) channel]);
    kernels.deinterleave (spectrumScratch.data(), destination, destination + binStride, numBins);
}

void UniformPartitionedConvolution::advance (int channel) noexcept
{
    auto* samples = window (channel);
    // The finished partition moves to the window's first half and the second half starts empty, so
    // each window holds two consecutive partitions.
    std::copy (samples + partitionSize, samples + 2 * partitionSize, samples);
    std::fill (samples + partitionSize, samples + 2 * partitionSize, 0.0f);

    position[(size_t) channel] = 0;
    // Stepping back turns the oldest slot into the one to be overwritten next; with 4 slots,
    // newest 0 becomes 3.
    newestSlot[(size_t) channel] = (newestSlot[(size_t) channel] + numSlots - 1) % numSlots;
}

void UniformPartitionedConvolution::processWindow (int channel, const float* samples, const int* sets,
                                                   int numListedSets) noexcept
{
    if (! isPrepared() || timing != Timing::onePartitionLate || channel < 0 || channel >= maxChannels)
        return;

    // Uses the caller's 2N-sample window instead of the channel's own, does one late step for the
    // listed sets and moves to the next slot, leaving the channel's window and position as they
    // are.
    auto& newest = newestSlot[(size_t) channel];
    transformInto (channel, samples);
    for (int k = 0; k < numListedSets; ++k)
        computeLateOutput (channel, sets[k], newest);

    newest = (newest + numSlots - 1) % numSlots;
}

// Sets and outputs are parallel arrays of numListedSets entries, each output taking numSamples
// floats.
void UniformPartitionedConvolution::process (int channel, const float* input, int numSamples, const int* sets,
                                             float* const* outputs, int numListedSets) noexcept
{
    if (! isPrepared() || channel < 0 || channel >= maxChannels)
        return;

    if (timing == Timing::immediate)
        processImmediate (channel, input, numSamples, sets, outputs, numListedSets);
    else
        processLate (channel, input, numSamples, sets, outputs, numListedSets);
}

void UniformPartitionedConvolution::processImmediate (int channel, const float* input, int numSamples,
                                                      const int* sets, float* const* outputs,
                                                      int numListedSets) noexcept
{
    auto* samples = window (channel);
    auto& pos = position[(size_t) channel];

    // Pieces never cross a partition boundary; with N 256, position 200 and 100 samples, the
    // pieces are 56 and 44.
    for (int done = 0; done < numSamples;)
    {
        const auto count = juce::jmin (numSamples - done, partitionSize - pos);
        std::copy (input + done, input + done + count, samples + partitionSize + pos);

        // Older partitions' sums are made once per partition, at its start; later pieces reuse
        // them.
        if (pos == 0)
            for (int k = 0; k < numListedSets; ++k)
                if (setPartitions[(size_t) sets[k]] > 1)
                    sumOlderPartitions (channel, sets[k], newestSlot[(size_t) channel], 1);

        // The partition still filling is transformed with zeros after its last sample.
        transformWindow (channel);

        for (int k = 0; k < numListedSets; ++k)
        {
            const auto numPartitions = setPartitions[(size_t) sets[k]];
            if (numPartitions == 0)
            {
                std::fill (outputs[k] + done, outputs[k] + done + count, 0.0f);
                continue;
            }

            computeOutput (channel, sets[k], numPartitions > 1);
            // Overlap-save puts the samples just written at the same offset in the second half.
            std::copy (timeScratch.data() + partitionSize + pos, timeScratch.data() + partitionSize + pos + count,
                       outputs[k] + done);
        }

        pos += count;
        done += count;

        if (pos == partitionSize)
            advance (channel);
    }
}

void UniformPartitionedConvolution::processLate (int channel, const float* input, int numSamples, const int* sets,
                                                 float* const* outputs, int numListedSets) noexcept
{
    auto* samples = window (channel);
    auto& pos = position[(size_t) channel];

    for (int done = 0; done < numSamples;)
    {
        const auto count = juce::jmin (numSamples - done, partitionSize - pos);
        std::copy (input + done, input + done + count, samples + partitionSize + pos);

        // These are the outputs of the last full partition, so output trails input by exactly
        // partitionSize samples and a piece needs no transform.
        for (int k = 0; k < numListedSets; ++k)
        {
            const auto* output = lateOutput (channel, sets[k]);
            std::copy (output + pos, output + pos + count, outputs[k] + done);
        }

        pos += count;
        done += count;

        if (pos == partitionSize)
        {
            // Only a full partition is transformed; each listed set's late output is replaced
            // before advance moves newestSlot.
            transformWindow (channel);
            for (int k = 0; k < numListedSets; ++k)
                computeLateOutput (channel, sets[k], newestSlot[(size_t) channel]);
            advance (channel);
        }
    }
}
