#include "AdaptiveNoiseGate.h"

namespace
{
    juce::dsp::IIR::Coefficients<float>::Ptr makePassThroughBiquad()
    {
        // Second order from the start, so that designs never change the state size.
        return new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    }

    constexpr double minimumDesignRate = 1000.0;
}

AdaptiveNoiseGate::AdaptiveNoiseGate()
    : highPassCoefficients (makePassThroughBiquad()),
      lowPassCoefficients (makePassThroughBiquad()),
      highPassFilters { Filter (highPassCoefficients), Filter (highPassCoefficients) },
      lowPassFilters { Filter (lowPassCoefficients), Filter (lowPassCoefficients) }
{
    update();

    rmsFilter.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::RMS);
    rmsFilter.setAttackTime (0.0f);
    rmsFilter.setReleaseTime (50.0f);

    fastLevelFilter.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::RMS);
    fastLevelFilter.setAttackTime (fastTimeMs);
    fastLevelFilter.setReleaseTime (fastTimeMs);

    slowLevelFilter.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::RMS);
    slowLevelFilter.setAttackTime (slowTimeMs);
    slowLevelFilter.setReleaseTime (slowTimeMs);
}

void AdaptiveNoiseGate::prepare (const juce::dsp::ProcessSpec& spec)
{
    channelCount = (int) spec.numChannels;
    sampleRate = spec.sampleRate;

    rmsFilter.prepare (spec);
    fastLevelFilter.prepare (spec);
    slowLevelFilter.prepare (spec);
    envelopeFilter.prepare (spec);

    gainBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    gainBuffer.clear();

    for (auto& filter : highPassFilters) filter.reset();
    for (auto& filter : lowPassFilters) filter.reset();

    update();

    // Per-sample factor of the variability's decay: exp(-1000 / (time ms * rate)).
    variabilityDecayCoefficient = (float) std::exp (-1000.0 / (variabilityDecayTimeMs * sampleRate));

    reset();
}

void AdaptiveNoiseGate::reset()
{
    rmsFilter.reset();
    fastLevelFilter.reset();
    slowLevelFilter.reset();
    envelopeFilter.reset();
    gainBuffer.clear();

    for (auto& filter : highPassFilters) filter.reset();
    for (auto& filter : lowPassFilters) filter.reset();
}

void AdaptiveNoiseGate::setThreshold (float newThresholdDb) { thresholdDb = newThresholdDb; update(); }
void AdaptiveNoiseGate::setRatio (float newRatio) { ratio = newRatio; update(); }
void AdaptiveNoiseGate::setAttack (float newAttackMs) { attackMs = newAttackMs; update(); }
void AdaptiveNoiseGate::setRelease (float newReleaseMs) { releaseMs = newReleaseMs; update(); }
void AdaptiveNoiseGate::setSidechainHighPass (float frequencyHz) { highPassFrequency = frequencyHz; update(); }
void AdaptiveNoiseGate::setSidechainLowPass (float frequencyHz) { lowPassFrequency = frequencyHz; update(); }
void AdaptiveNoiseGate::setAdaptiveRelease (bool shouldAdapt) { adaptiveRelease = shouldAdapt; update(); }

void AdaptiveNoiseGate::update()
{
    thresholdGain = thresholdDb > -200.0f ? std::pow (10.0f, thresholdDb / 20.0f) : 0.0f;
    thresholdInverse = thresholdGain > 0.0f ? 1.0f / thresholdGain : 0.0f;
    currentRatio = ratio;

    // A whole exponent (ratio 10 gives 9) is worked out by squaring instead of powf.
    const auto exponent = currentRatio - 1.0f;
    wholeExponent = exponent >= 0.0f && exponent <= 64.0f && exponent == std::floor (exponent) ? static_cast<int> (exponent) : -1;

    envelopeFilter.setAttackTime (attackMs);

    if (! adaptiveRelease)
        setEnvelopeRelease (releaseMs);

    if (sampleRate < minimumDesignRate)
        return;

    const auto nyquist = static_cast<float> (sampleRate) / 2.0f;
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    *highPassCoefficients = Design::makeHighPass (sampleRate, juce::jmin (nyquist, highPassFrequency));
    *lowPassCoefficients = Design::makeLowPass (sampleRate, juce::jmin (nyquist, lowPassFrequency));
}

void AdaptiveNoiseGate::setEnvelopeRelease (float newReleaseMs)
{
    envelopeReleaseMs = newReleaseMs;
    envelopeFilter.setReleaseTime (newReleaseMs);
}

float AdaptiveNoiseGate::computeGain (float envelope) const noexcept
{
    // A threshold of -200 dB or below never closes the gate.
    if (thresholdGain <= 0.0f || thresholdGain < envelope)
        return 1.0f;

    const auto base = envelope * thresholdInverse;
    if (wholeExponent < 0)
        return std::pow (base, currentRatio - 1.0f);

    // base^n by squaring: a few roundings, within a few units in the last place of powf.
    auto result = 1.0f;
    auto power = base;
    for (auto n = wholeExponent; n > 0; n >>= 1)
    {
        if ((n & 1) != 0)
            result *= power;
        power *= power;
    }
    return result;
}

int AdaptiveNoiseGate::getUsableChannels (const juce::dsp::AudioBlock<float>& block) const noexcept
{
    // The per-channel state covers two channels and the channels prepared.
    return juce::jmin ((int) block.getNumChannels(), channelCount, (int) variability.size(),
                       gainBuffer.getNumChannels());
}

void AdaptiveNoiseGate::detect (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    gainsComputed = true;

    if (context.isBypassed)
        return;

    const auto& block = context.getOutputBlock();
    jassert ((int) block.getNumSamples() <= gainBuffer.getNumSamples());
    const auto numChannels = getUsableChannels (block);

    runAdaptivePass (block, numChannels);
    runGainPass (block, numChannels);

    for (auto& filter : highPassFilters) filter.snapToZero();
    for (auto& filter : lowPassFilters) filter.snapToZero();
}

void AdaptiveNoiseGate::runAdaptivePass (const juce::dsp::AudioBlock<float>& block, int numChannels) noexcept
{
    const auto numSamples = juce::jmin ((int) block.getNumSamples(), gainBuffer.getNumSamples());
    const auto k = variabilityDecayCoefficient;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = block.getChannelPointer ((size_t) channel);
        auto smoothed = smoothedVariability[(size_t) channel];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto fast = fastLevelFilter.processSample (channel, samples[i]);
            const auto slow = slowLevelFilter.processSample (channel, samples[i]);

            const auto levelRatio = slow > 0.0f ? fast / slow : 1.0f;
            auto v = juce::jlimit (0.0f, 1.0f, std::abs (levelRatio - 1.0f));

            // Rises count at once; falls decay with the 4000 ms time constant.
            if (smoothed > v)
                v = v * (1.0f - k) + smoothed * k;

            smoothed = v;
        }

        smoothedVariability[(size_t) channel] = smoothed;
        variability[(size_t) channel] = smoothed;
    }

    if (adaptiveRelease && numSamples > 0)
        adaptRelease (numChannels);
}

void AdaptiveNoiseGate::adaptRelease (int numChannels) noexcept
{
    // Driven by the channels this block actually holds: a mono work buffer has
    // one channel even when the processor was prepared for two.
    float m = 0.0f;

    if (numChannels == 1)
        m = variability[0];
    else if (numChannels == 2)
        m = 0.5f * (variability[0] + variability[1]);
    else
        return;

    setEnvelopeRelease ((1.0f - m) * longestReleaseMs + m * shortestReleaseMs);
}

void AdaptiveNoiseGate::runGainPass (const juce::dsp::AudioBlock<float>& block, int numChannels) noexcept
{
    const auto numSamples = juce::jmin ((int) block.getNumSamples(), gainBuffer.getNumSamples());

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = block.getChannelPointer ((size_t) channel);
        auto* gains = gainBuffer.getWritePointer (channel);
        auto& highPass = highPassFilters[(size_t) channel];
        auto& lowPass = lowPassFilters[(size_t) channel];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto sidechain = lowPass.processSample (highPass.processSample (samples[i]));
            const auto envelope = envelopeFilter.processSample (channel, rmsFilter.processSample (channel, sidechain));
            gains[i] = computeGain (envelope);
        }
    }
}

void AdaptiveNoiseGate::applyGain (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& input = context.getInputBlock();
    const auto& output = context.getOutputBlock();

    if (context.isBypassed)
    {
        output.copyFrom (input);
        return;
    }

    const auto numChannels = juce::jmin ((int) output.getNumChannels(), gainBuffer.getNumChannels());
    const auto numSamples = juce::jmin ((int) output.getNumSamples(), gainBuffer.getNumSamples());

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::multiply (output.getChannelPointer ((size_t) channel),
                                               input.getChannelPointer ((size_t) channel),
                                               gainBuffer.getReadPointer (channel), numSamples);
}
