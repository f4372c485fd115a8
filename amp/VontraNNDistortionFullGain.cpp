#include "VontraNNDistortionFullGain.h"

VontraNNDistortionFullGain::VontraNNDistortionFullGain (PreampModelLibrary::ResourceLookup lookup)
    : library (PreampModelLibrary::getShared (lookup))
{
}

VontraNNDistortionFullGain::~VontraNNDistortionFullGain() = default;

void VontraNNDistortionFullGain::prepare (const juce::dsp::ProcessSpec& spec)
{
    compressor.reset();
    compressor.prepare (spec);
    compressor.setThreshold (compressorThresholdAtPreparationDb);
    compressor.setRelease (compressorReleaseMs);
    compressor.setRatio (compressorRatio);
    compressor.setAttack (compressorAttackMs);
    preparedChannels = static_cast<int> (spec.numChannels);

    const auto blockSize = static_cast<int> (spec.maximumBlockSize);
    for (auto& bank : banks)
        bank.prepare (spec.sampleRate, blockSize);

    crossfadeOld.setSize (2, blockSize);
    crossfadeNew.setSize (2, blockSize);
}

void VontraNNDistortionFullGain::reset()
{
    compressor.reset();
    for (auto& bank : banks)
        bank.reset();
}

void VontraNNDistortionFullGain::setGain (float knobValue) noexcept
{
    for (auto& bank : banks)
        bank.setGainTarget (knobValue / gainRange);
}

juce::Result VontraNNDistortionFullGain::selectModel (bool boostOn, bool powerAmpOn, bool loadBoth)
{
    compressor.setThreshold (compressorThresholdDb);

    const auto model = PreampModelLibrary::choose (boostOn, powerAmpOn);
    const auto* weights = library->getWeights (model);
    if (weights == nullptr)
        return library->getLoadResult (model);

    loadModel (*weights, library->getRestingStates (model), loadBoth);

    const auto gainDb = PreampModelLibrary::getOutputGainDb (model);
    outputGainDb[activeBank] = gainDb;
    if (loadBoth)
        outputGainDb[1u - activeBank] = gainDb;
    return juce::Result::ok();
}

void VontraNNDistortionFullGain::loadModel (const PreampModelWeights& weights, const PreampRestingStates* resting,
                                             bool loadBoth) noexcept
{
    activeBank = static_cast<juce::uint8> (1 - activeBank);
    banks[activeBank].loadModel (weights, resting, true);
    if (loadBoth)
        banks[1u - activeBank].loadModel (weights, resting, true);
    crossfadePending = true;
}

void VontraNNDistortionFullGain::process (juce::AudioBuffer<float>& buffer) noexcept
{
    compress (buffer);

    const auto fitsCrossfadeBuffers = buffer.getNumChannels() <= crossfadeOld.getNumChannels()
                                      && buffer.getNumSamples() <= crossfadeOld.getNumSamples();
    if (crossfadePending && fitsCrossfadeBuffers)
    {
        crossfadePending = false;
        crossfadeToActiveBank (buffer);
        return;
    }

    runBank (activeBank, buffer);
}

float VontraNNDistortionFullGain::gainFromDecibels (float decibels) noexcept
{
    return juce::Decibels::decibelsToGain (decibels, -100.0f);
}

void VontraNNDistortionFullGain::compress (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels, PeakCompressor::maxChannels);
    for (int channel = 0; channel < numChannels; ++channel)
        compressor.process (channel, buffer.getWritePointer (channel), buffer.getNumSamples());
}

void VontraNNDistortionFullGain::runBank (int bankIndex, juce::AudioBuffer<float>& buffer) noexcept
{
    const auto index = static_cast<size_t> (bankIndex);
    buffer.applyGain (inputGains[index].of (inputGainDb[index]));
    banks[index].process (buffer);
    buffer.applyGain (outputGains[index].of (outputGainDb[index]));
}

void VontraNNDistortionFullGain::crossfadeToActiveBank (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    // Views of the preallocated buffers with this block's size (no allocation).
    juce::AudioBuffer<float> oldModel (crossfadeOld.getArrayOfWritePointers(), numChannels, numSamples);
    juce::AudioBuffer<float> newModel (crossfadeNew.getArrayOfWritePointers(), numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        oldModel.copyFrom (channel, 0, buffer, channel, 0, numSamples);
        newModel.copyFrom (channel, 0, buffer, channel, 0, numSamples);
    }

    runBank (1 - activeBank, oldModel);
    runBank (activeBank, newModel);

    oldModel.applyGainRamp (0, numSamples, 1.0f, 0.0f);
    newModel.applyGainRamp (0, numSamples, 0.0f, 1.0f);

    buffer.clear();
    for (int channel = 0; channel < juce::jmin (numChannels, 2); ++channel)
    {
        buffer.addFrom (channel, 0, oldModel, channel, 0, numSamples);
        buffer.addFrom (channel, 0, newModel, channel, 0, numSamples);
    }
}
