#include "NNModelBank.h"

#include <algorithm>
#include <cmath>
#include <memory>

NNModelBank::NNModelBank()
{
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setCutoffFrequency (highPassHz);
}

void NNModelBank::prepare (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;

    highPass.reset();
    highPass.prepare ({ sampleRate, static_cast<juce::uint32> (juce::jmax (1, maximumBlockSize)), 2 });
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setCutoffFrequency (highPassHz);

    for (auto& smoother : gainSmoothers)
        resetGainSmoother (smoother);

    highPassSettled = false;
}

juce::Result NNModelBank::loadModel (const char* modelText, size_t numBytes, int type, int size, bool resetAfterLoading)
{
    if (type != networkTypeLstm || size != sizeIndexHidden32)
        return juce::Result::fail ("Preamp model: only the LSTM network of 32 units (type 0, size index 12) is built, not type "
                                   + juce::String (type) + " with size index " + juce::String (size));

    auto weights = std::make_unique<PreampModelWeights>();
    if (auto parsed = PreampModelWeights::parse (modelText, numBytes, *weights); parsed.failed())
        return parsed;

    auto resting = std::make_unique<PreampRestingStates>();
    resting->settle (*weights);

    networkType = type;
    sizeIndex = size;
    loadModel (*weights, resting.get(), resetAfterLoading);
    parsedRestingStates = std::move (resting);
    return juce::Result::ok();
}

void NNModelBank::loadModel (const PreampModelWeights& weights, const PreampRestingStates* resting, bool resetAfterLoading) noexcept
{
    loading.exchange (true);
    restingStates = resting;

    const auto delay = sampleRateRatio();
    for (auto& slot : slots)
    {
        slot.network.setWeights (weights);
        slot.network.prepare (delay);
    }
    modelLoaded = true;

    if (resetAfterLoading)
        reset();
    else
        loading.exchange (false);
}

void NNModelBank::reset() noexcept
{
    for (size_t channel = 0; channel < slots.size(); ++channel)
    {
        auto& network = slots[channel].network;
        auto& smoother = gainSmoothers[channel];
        resetGainSmoother (smoother);

        // A cleared LSTM state is far from the state it settles into on
        // silence; the resting state for this gain is where silence leaves it.
        if (restingStates != nullptr)
            restingStates->restore (network, smoother.getTargetValue());
        else
            network.reset();

        float restingOutput = 0.0f;
        for (int i = 0; i < warmUpSteps; ++i)
            restingOutput = network.process (0.0f, smoother.getTargetValue());

        if (! highPassSettled)
            settleHighPass (static_cast<int> (channel), restingOutput);
    }
    highPassSettled = true;
    loading.exchange (false);
}

void NNModelBank::settleHighPass (int channel, float restingOutput) noexcept
{
    // The high-pass's state after a long silence: it has taken the networks'
    // steady output in for long enough to pass none of it on.
    const auto numSamples = static_cast<int> (highPassSettlingSeconds * sampleRate);
    for (int i = 0; i < numSamples; ++i)
        highPass.processSample (channel, restingOutput);
    highPass.snapToZero();
}

void NNModelBank::setGainTarget (float gain) noexcept
{
    for (auto& smoother : gainSmoothers)
        smoother.setTargetValue (gain);
}

void NNModelBank::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (loading.load() || ! modelLoaded || isSilent (buffer))
        return;

    const auto numChannels = std::min (buffer.getNumChannels(), static_cast<int> (slots.size()));
    const auto numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < numChannels; ++channel)
        runNetwork (channel, buffer.getWritePointer (channel), numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = highPass.processSample (channel, samples[i]);
    }
    highPass.snapToZero();
}

void NNModelBank::runNetwork (int channel, float* samples, int numSamples) noexcept
{
    auto& network = slots[(size_t) channel].network;
    auto& smoother = gainSmoothers[(size_t) channel];

    // The network runs over stretches of samples with their gains laid out beside them.
    constexpr int stretch = 64;
    float gains[stretch];
    float outputs[stretch];

    for (int start = 0; start < numSamples; start += stretch)
    {
        const auto count = std::min (stretch, numSamples - start);
        for (int i = 0; i < count; ++i)
            gains[i] = smoother.getNextValue();

        network.process (samples + start, gains, outputs, count);

        for (int i = 0; i < count; ++i)
            samples[start + i] += outputs[i];
    }
}

float NNModelBank::sampleRateRatio() const noexcept
{
    return static_cast<float> (std::max (1.0, sampleRate / modelSampleRate));
}

void NNModelBank::resetGainSmoother (juce::SmoothedValue<float>& smoother) noexcept
{
    smoother.reset (sampleRate, gainRampSeconds);
    smoother.setCurrentAndTargetValue (smoother.getTargetValue());
}

bool NNModelBank::isSilent (const juce::AudioBuffer<float>& buffer) const noexcept
{
    float peak = 0.0f;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        peak = std::max (peak, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));

    if (! (peak > 0.0f))
        return true;

    const auto levelDb = std::max (silenceThresholdDb, 20.0f * std::log10 (peak));
    return levelDb <= silenceThresholdDb;
}
