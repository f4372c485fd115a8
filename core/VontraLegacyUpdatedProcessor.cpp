#include "VontraLegacyUpdatedProcessor.h"

#include "HostType.h"

namespace
{
    void copyChannel (juce::AudioBuffer<float>& destination, int destinationChannel,
                      const juce::AudioBuffer<float>& source, int sourceChannel, int numSamples)
    {
        if (source.hasBeenCleared())
            destination.clear (destinationChannel, 0, numSamples);
        else
            destination.copyFrom (destinationChannel, 0, source, sourceChannel, 0, numSamples);
    }
}

VontraLegacyUpdatedProcessor::VontraLegacyUpdatedProcessor()
    : juce::AudioProcessor (VontraLegacyUpdatedProcessor::createBusesProperties()),
      parameters (*this, &undoManager, "PARAMETERS", PluginParameters::createParameterLayout()),
      presetManager (*this, parameters, PluginParameters::getJoinedParameterIds(), undoManager),
      midiMessageProcessor (&presetManager, &parameters)
{
    monoInputValue = parameters.getRawParameterValue (ParameterIds::monoInput);
    studioEnvValue = parameters.getRawParameterValue (ParameterIds::studioEnv);

    websiteNews.checkForNews();
}

VontraLegacyUpdatedProcessor::~VontraLegacyUpdatedProcessor() = default;

juce::AudioProcessor::BusesProperties VontraLegacyUpdatedProcessor::createBusesProperties()
{
    return BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

const juce::String VontraLegacyUpdatedProcessor::getName() const
{
    return "Kestrovan";
}

const juce::String VontraLegacyUpdatedProcessor::getProgramName (int)
{
    const auto name = presetManager.getPresetName();
    return name.isNotEmpty() ? name : StateAndPresetManager::defaultPresetName;
}

int VontraLegacyUpdatedProcessor::getMaxNumChannels() const
{
    return juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
}

void VontraLegacyUpdatedProcessor::setProcessSpec (double sampleRate, int maximumBlockSize, int numChannels)
{
    processSpec = { sampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) numChannels };
}

void VontraLegacyUpdatedProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    setProcessSpec (sampleRate, samplesPerBlock, getMaxNumChannels());

    // Sized here so that routing on the audio thread only changes the used size.
    workBuffer.setSize (juce::jmax (1, getMaxNumChannels()), juce::jmax (1, samplesPerBlock));

    tuner.setSampleRate ((int) sampleRate);

    if (isStandalone())
        prepareStandaloneEngines (sampleRate, samplesPerBlock);

    hasMultipleInputs = getTotalNumInputChannels() > 1;

    {
        const juce::ScopedLock lock (onPrepareToPlayLock);
        onPrepareToPlay();
    }

    prepareHook (sampleRate, samplesPerBlock);
}

void VontraLegacyUpdatedProcessor::prepareStandaloneEngines (double sampleRate, int samplesPerBlock)
{
    recorder.setSampleRate (sampleRate);
    metronome.prepare (sampleRate, samplesPerBlock);
    takeOverMetronomeTempo();
    studioEnvironment.prepare (processSpec);
}

void VontraLegacyUpdatedProcessor::takeOverMetronomeTempo()
{
    metronomeTempo = metronome.getTempo();
    metronomeTempoChanged();
}

void VontraLegacyUpdatedProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    if (! beginBlock (buffer, midiMessages))
        return;

    processHook (workBuffer);
    copyWorkBufferToOutput (buffer, buffer.getNumSamples());

    if (isStandalone())
        processStandaloneEngines (buffer);
}

bool VontraLegacyUpdatedProcessor::beginBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiMessages)
{
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();

    const auto numSamples = buffer.getNumSamples();

    if (numInputs == 0 || numOutputs == 0)
    {
        // Nothing to play: the host hears silence, not what its buffers held before.
        buffer.clear (0, numSamples);
        return false;
    }

    for (auto channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    processMidi (midiMessages);
    tuner.pushBuffer (buffer);
    copyInputToWorkBuffer (buffer, numSamples, numInputs, isMonoInputOn());
    return true;
}

void VontraLegacyUpdatedProcessor::processMidi (const juce::MidiBuffer& midiMessages)
{
    // Only controllers and program changes are mapped or learned. Anything else
    // (notes, clock, system-exclusive dumps) is passed over by its status byte:
    // a message built from a long event would allocate its bytes here, on the
    // audio thread.
    for (const auto metadata : midiMessages)
        if (isControllerOrProgramChange (metadata.data, metadata.numBytes))
            midiMessageProcessor.process (juce::MidiMessage (metadata.data, metadata.numBytes,
                                                             (double) metadata.samplePosition));
}

bool VontraLegacyUpdatedProcessor::isControllerOrProgramChange (const juce::uint8* bytes, int numBytes) noexcept
{
    if (bytes == nullptr || numBytes < 2)
        return false;

    const auto kind = bytes[0] & 0xf0;
    return (kind == 0xb0 && numBytes == 3) || (kind == 0xc0 && numBytes == 2);
}

bool VontraLegacyUpdatedProcessor::isMonoInputOn() const
{
    return monoInputValue != nullptr && monoInputValue->load() > 0.5f;
}

void VontraLegacyUpdatedProcessor::copyInputToWorkBuffer (const juce::AudioBuffer<float>& buffer, int numSamples,
                                                          int numInputChannels, bool monoInput)
{
    constexpr bool keepContent = false, clearExtraSpace = false, avoidReallocating = true;

    if (numInputChannels > 1 && monoInput)
    {
        workBuffer.setSize (1, numSamples, keepContent, clearExtraSpace, avoidReallocating);
        workBuffer.clear();

        if (buffer.hasBeenCleared())
            return;

        workBuffer.copyFrom (0, 0, buffer.getReadPointer (0), numSamples, monoSumGain);
        workBuffer.addFrom (0, 0, buffer, 1, 0, numSamples, monoSumGain);
        return;
    }

    workBuffer.setSize (numInputChannels, numSamples, keepContent, clearExtraSpace, avoidReallocating);
    workBuffer.clear();

    copyChannel (workBuffer, 0, buffer, 0, numSamples);

    if (workBuffer.getNumChannels() > 1)
        copyChannel (workBuffer, 1, buffer, 1, numSamples);
}

void VontraLegacyUpdatedProcessor::copyWorkBufferToOutput (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (numSamples == 0)
        return;

    copyChannel (buffer, 0, workBuffer, 0, numSamples);

    if (buffer.getNumChannels() >= 2)
        copyChannel (buffer, 1, workBuffer, workBuffer.getNumChannels() == 2 ? 1 : 0, numSamples);
}

void VontraLegacyUpdatedProcessor::processStandaloneEngines (juce::AudioBuffer<float>& buffer)
{
    if (recorder.isRecording())
        recorder.write (buffer.getArrayOfReadPointers(), buffer.getNumSamples());

    if (studioEnvValue != nullptr && studioEnvValue->load() > 0.5f)
        studioEnvironment.process (buffer);

    metronome.process (buffer);

    if (metronome.getTempo() != metronomeTempo)
        takeOverMetronomeTempo();
}

void VontraLegacyUpdatedProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    presetManager.getState (destData, true);
}

void VontraLegacyUpdatedProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    presetManager.setState (data, sizeInBytes, true);

    if (wrapperType == wrapperType_AAX && hostType().isProTools() && presetManager.firstLoadProTools)
    {
        presetManager.firstLoadProTools = false;
        presetManager.loadInitialState();
        return;
    }

    if (hostType().isBitwigStudio())
        presetManager.refreshComponent();
}

bool VontraLegacyUpdatedProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto inputs = layouts.getMainInputChannelSet().size();
    const auto outputs = layouts.getMainOutputChannelSet().size();

    if (wrapperType == wrapperType_AAX && outputs < inputs)
        return false;

    return inputs <= 2 && outputs <= 2;
}

void VontraLegacyUpdatedProcessor::prepareHook (double, int) {}
void VontraLegacyUpdatedProcessor::processHook (juce::AudioBuffer<float>&) {}
void VontraLegacyUpdatedProcessor::metronomeTempoChanged() {}
