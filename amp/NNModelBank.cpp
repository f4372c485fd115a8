#include "NNModelBank.h"

#include "DecibelGain.h"

#include <algorithm>
#include <cmath>
#include <memory>

NNModelBank::NNModelBank()
{
    for (auto& highPass : highPasses)
        highPass.setCutoff (sampleRate, highPassHz);
}

void NNModelBank::prepare (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;

    for (auto& highPass : highPasses)
    {
        highPass.reset();
        highPass.setCutoff (sampleRate, highPassHz);
    }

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
    silentSamples = 0;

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

        // After a preparation the high-pass starts where a long silence leaves
        // it: holding the networks' steady output, passing none of it on.
        if (! highPassSettled)
            highPasses[channel].settleOn (restingOutput);
    }
    highPassSettled = true;
    loading.exchange (false);
}

void NNModelBank::resetToSilence() noexcept
{
    highPassSettled = false;
    reset();
}

void NNModelBank::setGainTarget (float gain) noexcept
{
    for (auto& smoother : gainSmoothers)
        smoother.setTargetValue (gain);
}

void NNModelBank::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (loading.load() || ! modelLoaded || continuesSilence (buffer))
        return;

    const auto numChannels = std::min (buffer.getNumChannels(), static_cast<int> (slots.size()));
    const auto numSamples = buffer.getNumSamples();

    // Each channel: the sample plus the network's output, through the high-pass.
    if (numChannels == 2)
        runNetworks (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    else
        for (int channel = 0; channel < numChannels; ++channel)
            runNetwork (channel, buffer.getWritePointer (channel), numSamples);

    for (auto& highPass : highPasses)
        highPass.snapToZero();
}

void NNModelBank::runNetwork (int channel, float* samples, int numSamples) noexcept
{
    auto& network = slots[(size_t) channel].network;
    auto& smoother = gainSmoothers[(size_t) channel];

    // The network runs over stretches of samples with their gains laid out beside them.
    constexpr int stretch = 64;
    float gains[stretch];

    for (int start = 0; start < numSamples; start += stretch)
    {
        const auto count = std::min (stretch, numSamples - start);
        for (int i = 0; i < count; ++i)
            gains[i] = smoother.getNextValue();

        network.processAddingAndFiltering (samples + start, gains, samples + start, count, highPasses[(size_t) channel]);
    }
}

void NNModelBank::runNetworks (float* left, float* right, int numSamples) noexcept
{
    // Both channels' networks hold the same model: they run together, stretch by stretch.
    constexpr int stretch = 64;
    float leftGains[stretch];
    float rightGains[stretch];

    for (int start = 0; start < numSamples; start += stretch)
    {
        const auto count = std::min (stretch, numSamples - start);
        for (int i = 0; i < count; ++i)
        {
            leftGains[i] = gainSmoothers[0].getNextValue();
            rightGains[i] = gainSmoothers[1].getNextValue();
        }

        float* const samples[2] = { left + start, right + start };
        const float* const gains[2] = { leftGains, rightGains };
        PreampNetwork::processPairAddingAndFiltering (slots[0].network, slots[1].network, samples, gains, count,
                                                      highPasses[0], highPasses[1]);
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

bool NNModelBank::continuesSilence (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (! isSilent (buffer))
    {
        silentSamples = 0;
        return false;
    }

    silentSamples = std::min (silentSamples + buffer.getNumSamples(), silenceStretchSamples);
    return silentSamples >= silenceStretchSamples;
}

bool NNModelBank::isSilent (const juce::AudioBuffer<float>& buffer) const noexcept
{
    float peak = 0.0f;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        peak = std::max (peak, peakMagnitude (buffer, channel, buffer.getNumSamples()));

    if (! (peak > 0.0f))
        return true;

    // -120 dB and up is far above the threshold: no logarithm needed to tell.
    static_assert (silenceThresholdDb < -120.0f, "the shortcut below assumes a threshold under -120 dB");
    if (peak >= 1.0e-6f)
        return false;

    const auto levelDb = std::max (silenceThresholdDb, 20.0f * std::log10 (peak));
    return levelDb <= silenceThresholdDb;
}
