#include "DecibelGain.h"

namespace
{
    constexpr float silenceDb = -100.0f;
}

float decibelsToGainFactor (float decibels) noexcept
{
    return decibels > silenceDb ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
}

void applyGainRampDecibels (juce::AudioBuffer<float>& buffer, float targetDb, float& previousDb) noexcept
{
    const auto startGain = decibelsToGainFactor (previousDb);
    const auto endGain = targetDb == previousDb ? startGain : decibelsToGainFactor (targetDb);
    const auto numSamples = buffer.getNumSamples();

    // JUCE's ramp: sample i gets start + i * (end - start) / n; equal gains multiply plainly.
    if (numSamples > 0)
        buffer.applyGainRamp (0, numSamples, startGain, endGain);

    previousDb = targetDb;
}

float peakMagnitude (const juce::AudioBuffer<float>& buffer, int channel, int numSamples) noexcept
{
    // Long blocks: JUCE's vector code pays for its set-up.
    if (numSamples > 32 || buffer.hasBeenCleared())
        return buffer.getMagnitude (channel, 0, numSamples);

    const auto* samples = buffer.getReadPointer (channel);
    auto peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

void applyGainDecibels (const juce::dsp::AudioBlock<float>& block, float decibels) noexcept
{
    block.multiplyBy (decibelsToGainFactor (decibels));
}
