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

    // Four running peaks, so that the compares do not wait on each other
    // (one running peak is a chain of dependent steps through the block). A
    // NaN sample never raises a peak, as with one running peak.
    const auto* samples = buffer.getReadPointer (channel);
    float peaks[4] {};
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
        for (int lane = 0; lane < 4; ++lane)
            peaks[lane] = std::max (peaks[lane], std::abs (samples[i + lane]));

    for (; i < numSamples; ++i)
        peaks[0] = std::max (peaks[0], std::abs (samples[i]));

    return std::max (std::max (peaks[0], peaks[1]), std::max (peaks[2], peaks[3]));
}

void applyGainDecibels (const juce::dsp::AudioBlock<float>& block, float decibels) noexcept
{
    block.multiplyBy (decibelsToGainFactor (decibels));
}
