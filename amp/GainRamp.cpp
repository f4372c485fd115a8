#include "GainRamp.h"

#include "DecibelGain.h"

GainRamp::GainRamp (float startingDb) noexcept
    : targetDb (startingDb),
      gain (decibelsToGainFactor (startingDb)),
      startGain (gain),
      targetGain (gain)
{
}

void GainRamp::prepare (double sampleRate) noexcept
{
    // A ramp under way finishes at once: it was laid out for the old rate.
    rampLength = juce::jmax (1, juce::roundToInt (rampSeconds * sampleRate));
    gain = targetGain;
    position = rampLength;
}

void GainRamp::startRampTo (float newTargetDb) noexcept
{
    targetDb = newTargetDb;
    startGain = gain;
    targetGain = decibelsToGainFactor (newTargetDb);
    position = targetGain == gain ? rampLength : 0;
}

float GainRamp::gainAt (int samplesDone) const noexcept
{
    // Each sample's gain depends only on how far the ramp has gone, not on
    // how the host splits it into blocks.
    return samplesDone >= rampLength
               ? targetGain
               : startGain + (targetGain - startGain) * ((float) samplesDone / (float) rampLength);
}

void GainRamp::apply (juce::AudioBuffer<float>& buffer, float newTargetDb) noexcept
{
    if (newTargetDb != targetDb)
        startRampTo (newTargetDb);

    const auto numSamples = buffer.getNumSamples();
    const auto ramped = juce::jmin (rampLength - position, numSamples);

    if (ramped > 0)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            for (int i = 0; i < ramped; ++i)
                samples[i] *= gainAt (position + i + 1);
        }

        position += ramped;
        gain = gainAt (position);
    }

    if (ramped < numSamples)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.applyGain (channel, ramped, numSamples - ramped, gain);
}
