#include "ImpulseResponseConvolution.h"

namespace
{
    /** Block-sized partitions: one transform pair per block. Bounded so that a
        host announcing huge blocks but sending small ones still runs cheaply. */
    int headPartitionSizeFor (int maxBlockSize, int headSize) noexcept
    {
        auto size = juce::jlimit (16, 1024, juce::nextPowerOfTwo (juce::jmax (1, maxBlockSize)));
        return headSize > 0 ? juce::jmin (size, headSize) : size;
    }
}

void ImpulseResponseConvolution::prepare (const juce::dsp::ProcessSpec& spec, int maxResponseLength,
                                          int headSizeInSamples, bool fadesResponseChanges)
{
    maxLength = juce::jmax (1, maxResponseLength);
    maxBlockSize = juce::jmax (1, (int) spec.maximumBlockSize);
    numSets = fadesResponseChanges ? 2 : 1;

    // As JUCE's convolution rounds its head: a power of two, 64 or more.
    headSize = headSizeInSamples > 0 ? juce::jmax (64, juce::nextPowerOfTwo (headSizeInSamples)) : 0;
    const auto split = headSize > 0 && maxLength > headSize;

    head.prepare (headPartitionSizeFor (maxBlockSize, headSize), split ? headSize : maxLength, numSets,
                  UniformPartitionedConvolution::Timing::immediate);

    if (split)
        tail.prepare (headSize, maxLength - headSize, numSets, UniformPartitionedConvolution::Timing::onePartitionLate);
    else
        tail.release();

    fadeLength = juce::jmax (1, (int) std::floor (fadeSeconds * spec.sampleRate));
    fadeGains.allocate ((size_t) maxBlockSize);
    previousOutput.allocate ((size_t) maxBlockSize);
    tailOutputs.allocate (split ? AlignedFloatBuffer::alignedLength ((size_t) maxBlockSize) * 2 : 0);

    currentSet = 0;
    responseLength = 0;
    hasResponse = false;
    running = false;
    fadeRemaining = 0;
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
    const auto headLength = tail.isPrepared() ? juce::jmin (length, headSize) : length;

    head.setResponse (set, channels, numChannels, 0, headLength);
    if (tail.isPrepared())
        tail.setResponse (set, channels, numChannels, headSize, juce::jmax (0, length - headSize));

    currentSet = set;
    responseLength = numChannels > 0 ? length : 0;
    hasResponse = true;
    fadeRemaining = fade ? fadeLength : 0;
    return true;
}

void ImpulseResponseConvolution::reset() noexcept
{
    head.reset();
    tail.reset();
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

        if (tail.isPrepared())
        {
            // The tail reads the input before the head overwrites it.
            float* tailResults[] { tailOutputs.data(), tailOutputs.data() + tailStride };
            tail.process (channel, samples, numSamples, sets, tailResults, numListedSets);
            head.process (channel, samples, numSamples, sets, outputs, numListedSets);

            for (int k = 0; k < numListedSets; ++k)
                juce::FloatVectorOperations::add (outputs[k], tailResults[k], numSamples);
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

void ImpulseResponseConvolution::applyFade (float* current, const float* previous, int numSamples) noexcept
{
    const auto* gains = fadeGains.data();
    for (int i = 0; i < numSamples; ++i)
        current[i] = previous[i] * gains[i] + current[i] * (1.0f - gains[i]);
}
