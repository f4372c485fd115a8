#include "PeakCompressor.h"

PeakCompressor::PeakCompressor()
{
    update();
}

void PeakCompressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
    update();
    reset();
}

void PeakCompressor::reset() noexcept
{
    envelopes.fill (0.0f);
}

void PeakCompressor::setThreshold (float decibels) { thresholdDb = decibels; update(); }
void PeakCompressor::setRatio (float newRatio) { ratio = newRatio; update(); }
void PeakCompressor::setAttack (float milliseconds) { attackMs = milliseconds; update(); }
void PeakCompressor::setRelease (float milliseconds) { releaseMs = milliseconds; update(); }

float PeakCompressor::limitedCoefficient (float milliseconds) const noexcept
{
    return milliseconds < 1.0e-3f ? 0.0f : static_cast<float> (std::exp (expFactor / milliseconds));
}

void PeakCompressor::update()
{
    threshold = juce::Decibels::decibelsToGain (thresholdDb, -200.0f);
    thresholdInverse = 1.0f / threshold;
    ratioInverse = 1.0f / ratio;
    attackCoefficient = limitedCoefficient (attackMs);
    releaseCoefficient = limitedCoefficient (releaseMs);
}

float PeakCompressor::processSample (int channel, float input) noexcept
{
    float sample = input;
    process (channel, &sample, 1);
    return sample;
}

void PeakCompressor::process (int channel, float* samples, int numSamples) noexcept
{
    if (channel < 0 || channel >= maxChannels)
        return;

    auto envelope = envelopes[(size_t) channel];
    for (int i = 0; i < numSamples; ++i)
    {
        const auto input = samples[i];
        const auto level = std::abs (input);
        const auto coefficient = level > envelope ? attackCoefficient : releaseCoefficient;
        envelope = level + coefficient * (envelope - level);

        const auto gain = envelope < threshold ? 1.0f : std::pow (envelope * thresholdInverse, ratioInverse - 1.0f);
        samples[i] = gain * input;
    }
    envelopes[(size_t) channel] = envelope;
}
