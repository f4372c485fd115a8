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
      lowPassCoefficients (makePassThroughBiquad())
{
    update();
}

void AdaptiveNoiseGate::prepare (const juce::dsp::ProcessSpec& spec)
{
    channelCount = (int) spec.numChannels;
    sampleRate = spec.sampleRate;

    // The RMS detector follows a rise at once and falls over 50 ms; the two
    // level trackers of the adaptive release run at their own fixed times.
    levelSettings.rmsAttack = ballisticsFactor (0.0f);
    levelSettings.rmsRelease = ballisticsFactor (50.0f);
    levelSettings.fastAttack = levelSettings.fastRelease = ballisticsFactor (fastTimeMs);
    levelSettings.slowAttack = levelSettings.slowRelease = ballisticsFactor (slowTimeMs);

    gainBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    gainBuffer.clear();
    // Row 0 holds every channel's RMS levels one after the other, row 1 an envelope.
    scratch.setSize (2, 2 * (int) spec.maximumBlockSize);

    setEnvelopeRelease (envelopeReleaseMs);
    update();

    // Per-sample factor of the variability's decay: exp(-1000 / (time ms * rate)).
    variabilityDecayCoefficient = (float) std::exp (-1000.0 / (variabilityDecayTimeMs * sampleRate));
    levelSettings.variabilityDecay = variabilityDecayCoefficient;

    reset();
}

void AdaptiveNoiseGate::reset()
{
    for (auto& state : channelStates)
        state = {};
    gainBuffer.clear();
}

float AdaptiveNoiseGate::ballisticsFactor (float timeMs) const noexcept
{
    // As JUCE's ballistics filter works it out, in the same precision.
    const auto expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
    return timeMs < 1.0e-3f ? 0.0f : static_cast<float> (std::exp (expFactor / timeMs));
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

    envelopeBallistics.attack = ballisticsFactor (attackMs);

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
    envelopeBallistics.release = ballisticsFactor (newReleaseMs);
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
    const auto numSamples = juce::jmin ((int) block.getNumSamples(), gainBuffer.getNumSamples());

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* input = block.getChannelPointer ((size_t) channel);
        auto follower = makeLevelFollower (channel, numSamples);
        for (int i = 0; i < numSamples; ++i)
            follower (i, input[i]);
        follower.store();
    }

    finishDetection (numChannels, numSamples);
}

void AdaptiveNoiseGate::detect (juce::AudioBuffer<float>& buffer, LowLevelSmoother& smootherInFront) noexcept
{
    gainsComputed = true;

    jassert (buffer.getNumSamples() <= gainBuffer.getNumSamples());
    juce::dsp::AudioBlock<float> block (buffer);
    const auto numChannels = getUsableChannels (block);
    const auto numSamples = juce::jmin (buffer.getNumSamples(), gainBuffer.getNumSamples());

    for (int channel = 0; channel < juce::jmin (buffer.getNumChannels(), LowLevelSmoother::maxChannels); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        if (channel >= numChannels)
        {
            smootherInFront.processChannel (channel, samples, buffer.getNumSamples());
            continue;
        }

        // The smoother hands each sample it makes straight to the detection.
        auto follower = makeLevelFollower (channel, numSamples);
        smootherInFront.processChannel (channel, samples, numSamples, follower);
        follower.store();
        if (numSamples < buffer.getNumSamples())
            smootherInFront.processChannel (channel, samples + numSamples, buffer.getNumSamples() - numSamples);
    }

    finishDetection (numChannels, numSamples);
}

GateLevelFollower AdaptiveNoiseGate::makeLevelFollower (int channel, int numSamples) noexcept
{
    levelSettings.highPass = highPassCoefficients->getRawCoefficients();
    levelSettings.lowPass = lowPassCoefficients->getRawCoefficients();
    return { levelSettings, channelStates[(size_t) channel].levels, smoothedVariability[(size_t) channel],
             scratch.getWritePointer (0, channel * numSamples) };
}

void AdaptiveNoiseGate::finishDetection (int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        variability[(size_t) channel] = smoothedVariability[(size_t) channel];

        auto* rmsLevels = scratch.getWritePointer (0, channel * numSamples);
        for (int i = 0; i < numSamples; ++i)
            rmsLevels[i] = std::sqrt (rmsLevels[i]);
    }

    if (adaptiveRelease && numSamples > 0)
        adaptRelease (numChannels);

    // The envelope of the RMS level, with the release just set, and the gains.
    auto* envelope = scratch.getWritePointer (1);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        followEnvelope (scratch.getReadPointer (0, channel * numSamples), envelope, numSamples,
                        channelStates[(size_t) channel].envelope);
        computeGains (envelope, gainBuffer.getWritePointer (channel), numSamples);
    }

    for (auto& state : channelStates)
        for (auto* filterState : { &state.levels.highPass, &state.levels.lowPass })
            for (auto& value : *filterState)
                juce::dsp::util::snapToZero (value);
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

void AdaptiveNoiseGate::followEnvelope (const float* __restrict rmsLevels, float* __restrict envelope, int numSamples,
                                        float& level) const noexcept
{
    // The peak detector on the RMS level, with the attack and the (adapted) release.
    const auto attack = envelopeBallistics.attack, release = envelopeBallistics.release;
    auto current = level;
    for (int i = 0; i < numSamples; ++i)
    {
        current = GateLevelFollower::follow (current, std::abs (rmsLevels[i]), attack, release);
        envelope[i] = current;
    }
    level = current;
}

void AdaptiveNoiseGate::computeGains (const float* __restrict envelope, float* __restrict gains,
                                      int numSamples) const noexcept
{
    if (wholeExponent < 0 || thresholdGain <= 0.0f)
    {
        for (int i = 0; i < numSamples; ++i)
            gains[i] = computeGain (envelope[i]);
        return;
    }

    // computeGain's squaring, a chunk of lanes at a time.
    constexpr int chunk = 64;
    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto count = juce::jmin (chunk, numSamples - start);
        float power[chunk], result[chunk];

        for (int i = 0; i < count; ++i)
        {
            power[i] = envelope[start + i] * thresholdInverse;
            result[i] = 1.0f;
        }

        for (auto n = wholeExponent; n > 0; n >>= 1)
        {
            if ((n & 1) != 0)
                for (int i = 0; i < count; ++i)
                    result[i] *= power[i];

            for (int i = 0; i < count; ++i)
                power[i] *= power[i];
        }

        for (int i = 0; i < count; ++i)
            gains[start + i] = thresholdGain < envelope[start + i] ? 1.0f : result[i];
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
