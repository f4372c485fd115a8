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

    const auto blockSize = std::max (1, static_cast<int> (spec.maximumBlockSize));
    preparedBlockSize = blockSize;
    converter.prepare (spec.sampleRate, blockSize);
    const auto modelRate = converter.isActive() ? getModelSampleRate() : spec.sampleRate;
    const auto modelBlockSize = converter.getMaximumModelSamples();
    for (auto& bank : banks)
        bank.prepare (modelRate, modelBlockSize);

    modelRateBlock.setSize (2, modelBlockSize);
    crossfadeOld.setSize (2, modelBlockSize);
    crossfadeNew.setSize (2, modelBlockSize);

    // A raised cosine from the old bank (0) to the new one (1).
    crossfadeCurve.resize ((size_t) std::max (1, juce::roundToInt (crossfadeSeconds * modelRate)));
    for (size_t i = 0; i < crossfadeCurve.size(); ++i)
        crossfadeCurve[i] = static_cast<float> (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (double (i) + 0.5)
                                                                      / double (crossfadeCurve.size())));
    crossfadeDone = crossfadeCurve.size();
    crossfadeStarting = false;

    const auto leadInLength = std::max (1, juce::roundToInt (leadInSeconds * modelRate));
    recentInput.setSize (2, leadInLength);
    leadInBlock.setSize (2, leadInLength);
    recentInput.clear();
    recentInputEnd = 0;
}

void VontraNNDistortionFullGain::reset()
{
    compressor.reset();
    converter.reset();
    recentInput.clear();
    recentInputEnd = 0;

    // A fade under way ends at once; a model waiting for it is loaded now.
    crossfadeStarting = false;
    crossfadeDone = crossfadeCurve.size();
    if (waitingModel.weights != nullptr)
        loadIntoBoth (*waitingModel.weights, waitingModel.resting, waitingModel.outputGainDb);
    waitingModel = {};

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

    const WaitingModel chosen { weights, library->getRestingStates (model), PreampModelLibrary::getOutputGainDb (model) };
    if (loadBoth)
    {
        waitingModel = {};
        crossfadeStarting = false;
        crossfadeDone = crossfadeCurve.size();
        loadIntoBoth (*chosen.weights, chosen.resting, chosen.outputGainDb);
    }
    else if (isCrossfading())
        waitingModel = chosen;
    else
        switchTo (chosen);

    return juce::Result::ok();
}

void VontraNNDistortionFullGain::loadIntoBoth (const PreampModelWeights& weights, const PreampRestingStates* resting,
                                                float gainDb) noexcept
{
    for (auto& bank : banks)
        bank.loadModel (weights, resting, true);
    outputGainDb = { gainDb, gainDb };
}

void VontraNNDistortionFullGain::switchTo (const WaitingModel& model) noexcept
{
    // The idle bank takes the model in the state silence leaves it in, its
    // high-pass settled on that; the next block runs it over the recent input
    // first and starts the fade.
    activeBank = static_cast<juce::uint8> (1 - activeBank);
    auto& incoming = banks[activeBank];
    incoming.loadModel (*model.weights, model.resting, false);
    incoming.resetToSilence();
    outputGainDb[activeBank] = model.outputGainDb;
    crossfadeStarting = true;
}

void VontraNNDistortionFullGain::process (juce::AudioBuffer<float>& buffer) noexcept
{
    compress (buffer);

    // The models see at most two channels, in stretches no longer than the
    // prepared block (a host may pass a longer one).
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    if (numChannels == 0)
        return;

    for (int start = 0; start < buffer.getNumSamples(); start += preparedBlockSize)
    {
        const auto count = std::min (preparedBlockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> stretch (buffer.getArrayOfWritePointers(), numChannels, start, count);
        processStretch (stretch);
    }
}

void VontraNNDistortionFullGain::processStretch (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! converter.isActive())
    {
        runModels (buffer);
        return;
    }

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto numModelSamples = converter.toModelRate (buffer.getArrayOfReadPointers(), numChannels, numSamples,
                                                        modelRateBlock.getArrayOfWritePointers());
    juce::AudioBuffer<float> atModelRate (modelRateBlock.getArrayOfWritePointers(), numChannels, numModelSamples);
    runModels (atModelRate);
    converter.fromModelRate (atModelRate.getArrayOfReadPointers(), numChannels, numModelSamples,
                             buffer.getArrayOfWritePointers(), numSamples);
}

void VontraNNDistortionFullGain::runModels (juce::AudioBuffer<float>& buffer) noexcept
{
    if (crossfadeStarting)
    {
        crossfadeStarting = false;
        crossfadeDone = 0;
        leadIn (buffer.getNumChannels());
    }
    keepRecentInput (buffer);

    if (crossfadeDone < crossfadeCurve.size())
    {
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

void VontraNNDistortionFullGain::leadIn (int numChannels) noexcept
{
    // The recent input in order, oldest first, through the incoming bank; what it plays is not heard.
    const auto length = recentInput.getNumSamples();
    const auto older = length - recentInputEnd;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        leadInBlock.copyFrom (channel, 0, recentInput, channel, recentInputEnd, older);
        leadInBlock.copyFrom (channel, older, recentInput, channel, 0, recentInputEnd);
    }

    juce::AudioBuffer<float> recent (leadInBlock.getArrayOfWritePointers(), numChannels, length);
    runBank (activeBank, recent);
}

void VontraNNDistortionFullGain::keepRecentInput (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto length = recentInput.getNumSamples();
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = std::min (buffer.getNumChannels(), recentInput.getNumChannels());
    if (numChannels == 0)
        return;

    // Only the newest `length` samples of a long block matter.
    const auto skipped = std::max (0, numSamples - length);
    for (int start = skipped; start < numSamples;)
    {
        const auto count = std::min (numSamples - start, length - recentInputEnd);
        for (int channel = 0; channel < numChannels; ++channel)
            recentInput.copyFrom (channel, recentInputEnd, buffer, channel, start, count);
        start += count;
        recentInputEnd = (recentInputEnd + count) % length;
    }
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

    const auto fadeLength = crossfadeCurve.size();
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* from = oldModel.getReadPointer (channel);
        const auto* to = newModel.getReadPointer (channel);
        auto* out = buffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto position = crossfadeDone + (size_t) i;
            const auto weight = position < fadeLength ? crossfadeCurve[position] : 1.0f;
            out[i] = from[i] + weight * (to[i] - from[i]);
        }
    }

    crossfadeDone = std::min (fadeLength, crossfadeDone + (size_t) numSamples);
    if (crossfadeDone == fadeLength && waitingModel.weights != nullptr)
    {
        const auto next = waitingModel;
        waitingModel = {};
        switchTo (next);
    }
}
