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
    const auto endGain = decibelsToGainFactor (targetDb);
    const auto numSamples = buffer.getNumSamples();

    // JUCE's ramp: sample i gets start + i * (end - start) / n; equal gains multiply plainly.
    if (numSamples > 0)
        buffer.applyGainRamp (0, numSamples, startGain, endGain);

    previousDb = targetDb;
}

void applyGainDecibels (const juce::dsp::AudioBlock<float>& block, float decibels) noexcept
{
    block.multiplyBy (decibelsToGainFactor (decibels));
}
