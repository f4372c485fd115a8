/*
 * Collects the tuner's input on the audio thread while the tuner is open: each non-silent block's
 * first two channels are summed into a 4096-sample FIFO, and each full FIFO becomes a 2048-sample
 * analysis block of every second sample, published through bufferReady.
 */
#include "Tuner.h"

Tuner::Tuner()
{
    analysisBuffer.clear();
}

void Tuner::pushBuffer (juce::AudioBuffer<float>& buffer)
{
    if (! open.load() || buffer.getNumChannels() == 0)
        return;

    const auto numSamples = buffer.getNumSamples();
    // The negation makes a NaN magnitude count as silent too.
    const auto isSilent = ! (buffer.getMagnitude (0, numSamples) > silenceThreshold);
    silence.store (isSilent);

    if (isSilent)
        return;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
        pushSample (right != nullptr ? left[i] + right[i] : left[i]);

    if (mute.load())
        buffer.clear();
}

void Tuner::pushSample (float sample)
{
    if (fifoIndex == fifoSize)
    {
        // While the editor has not taken the last block, the new one is dropped.
        if (! bufferReady.load())
            handOverFullFifo();

        fifoIndex = 0;
    }

    fifo[(size_t) fifoIndex++] = sample;
}

void Tuner::handOverFullFifo()
{
    auto* analysis = analysisBuffer.getWritePointer (0);

    for (int i = 0; i < analysisSize; ++i)
        analysis[i] = fifo[(size_t) (2 * i)];

    fifo.fill (0.0f);
    bufferReady.exchange (true); // publishes the samples written above
}
