#include "VontraStandalonePluginHolder.h"

#include "UserDocumentsFolder.h"
#include "VontraStandaloneFilterWindow.h"

#include "BinaryXmlContainer.h"
#include "BoundedFileReader.h"
#include "CheckedXmlParser.h"

#include <cstdio>

namespace juce
{

namespace
{
    constexpr double initialSampleRate = 44100.0;
    constexpr int initialBlockSize = 512;
    constexpr int midiDeviceScanIntervalMs = 500;

    /** JUCE's base-64 form ("size.characters") of a stored state, decoded only
        when its size is one a saved state can have: JUCE's own decoder
        allocates whatever size the text claims, and throws on a negative one. */
    bool decodeStoredState (const String& text, MemoryBlock& destination)
    {
        const auto size = text.upToFirstOccurrenceOf (".", false, false);
        if (size.isEmpty() || size.length() > 9 || ! size.containsOnly ("0123456789") || ! text.containsChar ('.'))
            return false;

        if ((size_t) size.getLargeIntValue() > BinaryXmlContainer::maximumBytes)
            return false;

        return destination.fromBase64Encoding (text);
    }
}

VontraStandalonePluginHolder::VontraStandalonePluginHolder (PropertySet* settingsToUse,
                                                            bool takeOwnershipOfSettings,
                                                            const String& preferredDefaultDeviceName,
                                                            const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                            const Array<PluginInOuts>& channels,
                                                            bool shouldAutoOpenMidiDevices)
    : settings (settingsToUse, takeOwnershipOfSettings),
      channelConfiguration (channels),
      autoOpenMidiDevices (shouldAutoOpenMidiDevices)
{
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    createPlugin();

    const auto inputCount = getNumInputChannels();

    if (preferredSetupOptions != nullptr)
        options = std::make_unique<AudioDeviceManager::AudioDeviceSetup> (*preferredSetupOptions);

    setupAudioDevices (inputCount > 0, preferredDefaultDeviceName, options.get());
    reloadPluginState();
    startPlaying();

    if (autoOpenMidiDevices)
        startTimer (midiDeviceScanIntervalMs);
}

VontraStandalonePluginHolder::~VontraStandalonePluginHolder()
{
    stopTimer();
    deletePlugin();
    shutDownAudioDevices();
}

//==============================================================================
void VontraStandalonePluginHolder::createPlugin()
{
    PluginHostType::jucePlugInClientCurrentWrapperType = AudioProcessor::wrapperType_Standalone;
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Standalone);
    processor.reset (::createPluginFilter());
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);

    jassert (processor != nullptr);

    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (initialSampleRate, initialBlockSize);

    processorHasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;
}

void VontraStandalonePluginHolder::deletePlugin()
{
    stopPlaying();
    processor = nullptr;
}

int VontraStandalonePluginHolder::getNumInputChannels() const
{
    if (! channelConfiguration.isEmpty())
        return channelConfiguration.getReference (0).numIns;

    return processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
}

int VontraStandalonePluginHolder::getNumOutputChannels() const
{
    if (! channelConfiguration.isEmpty())
        return channelConfiguration.getReference (0).numOuts;

    return processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
}

void VontraStandalonePluginHolder::startPlaying()
{
    player.setProcessor (processor.get());
}

void VontraStandalonePluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

//==============================================================================
void VontraStandalonePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    MemoryBlock data;
    processor->getStateInformation (data);
    settings->setValue ("filterState", data.toBase64Encoding());
}

void VontraStandalonePluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    MemoryBlock data;

    if (decodeStoredState (settings->getValue ("filterState"), data) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), (int) data.getSize());
}

void VontraStandalonePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;

    const auto xml = createAudioDeviceStateXml();
    settings->setValue ("audioSetup", xml.get());
    settings->setValue ("shouldMuteInput", (bool) shouldMuteInput.getValue());
}

std::unique_ptr<XmlElement> VontraStandalonePluginHolder::createAudioDeviceStateXml() const
{
    auto xml = deviceManager.createStateXml();

    // The device manager writes the channels down as the device opens. A JACK
    // device's channels are its connected ports, and a busy server shows new
    // connections a moment after they are made: written at the opening, the
    // list can be empty while the ports play, and the next start would open
    // nothing. The manager's current setup follows the ports once the server
    // announces them, so the stored channels come from it, unless no port is
    // connected at all (a patchbay cleared): a setup without channels opens no
    // device.
    if (xml != nullptr && isAudioDeviceOpen())
    {
        const auto setup = deviceManager.getAudioDeviceSetup();
        if (setup.inputChannels.isZero() && setup.outputChannels.isZero())
            return xml;

        if (xml->hasAttribute ("audioDeviceInChans"))
            xml->setAttribute ("audioDeviceInChans", setup.inputChannels.toString (2));

        if (xml->hasAttribute ("audioDeviceOutChans"))
            xml->setAttribute ("audioDeviceOutChans", setup.outputChannels.toString (2));
    }

    return xml;
}

void VontraStandalonePluginHolder::reloadAudioDeviceState (bool enableAudioInput,
                                                           const String& preferredDefaultDeviceName,
                                                           const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
{
    std::unique_ptr<XmlElement> savedState;

    if (settings != nullptr)
    {
        // Checked like every other XML the program reads (JUCE's own reader is not safe on it).
        const auto storedSetup = settings->getValue ("audioSetup");
        if (storedSetup.isNotEmpty())
            savedState = CheckedXmlParser::parse (storedSetup).element;

        shouldMuteInput.setValue (settings->getBoolValue ("shouldMuteInput", true));
    }

    auto totalInChannels = getNumInputChannels();
    auto totalOutChannels = getNumOutputChannels();

    if (totalInChannels == 0 && totalOutChannels == 0 && processor != nullptr && processor->isMidiEffect())
        totalOutChannels = 1;

    // A device that cannot be opened as stored falls back to the default one.
    const auto error = deviceManager.initialise (enableAudioInput ? totalInChannels : 0,
                                                 totalOutChannels,
                                                 savedState.get(),
                                                 true,
                                                 preferredDefaultDeviceName,
                                                 preferredSetupOptions);

    // Without any device the program plays nothing: the window's strip says
    // so, and so does standard error for a start from a terminal.
    if (! isAudioDeviceOpen())
        std::fprintf (stderr, "Kestrovan: no audio device could be opened%s%s. The program runs silent "
                              "until a device is chosen in its settings window.\n",
                      error.isNotEmpty() ? ": " : "", error.toRawUTF8());
}

void VontraStandalonePluginHolder::setupAudioDevices (bool enableAudioInput,
                                                      const String& preferredDefaultDeviceName,
                                                      const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
{
    deviceManager.addAudioCallback (&maxSizeEnforcer);
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    reloadAudioDeviceState (enableAudioInput, preferredDefaultDeviceName, preferredSetupOptions);
}

void VontraStandalonePluginHolder::shutDownAudioDevices()
{
    saveAudioDeviceState();

    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&maxSizeEnforcer);
}

//==============================================================================
File VontraStandalonePluginHolder::getLastFile() const
{
    File file;

    if (settings != nullptr)
        file = File (settings->getValue ("lastStateFile"));

    if (file == File())
        file = UserDocumentsFolder::get();

    return file;
}

void VontraStandalonePluginHolder::setLastFile (const FileChooser& chooser)
{
    // A path the settings file cannot hold would make the whole file unreadable.
    const auto path = chooser.getResult().getFullPathName();
    if (settings != nullptr && CheckedXmlParser::canHoldText (path))
        settings->setValue ("lastStateFile", path);
}

void VontraStandalonePluginHolder::askUserToSaveState (const String& fileSuffix)
{
    stateFileChooser = std::make_unique<FileChooser> (TRANS ("Save current state"), getLastFile(), fileSuffix);
    const auto flags = FileBrowserComponent::saveMode
                     | FileBrowserComponent::canSelectFiles
                     | FileBrowserComponent::warnAboutOverwriting;

    stateFileChooser->launchAsync (flags, [this] (const FileChooser& chooser)
    {
        if (chooser.getResult() == File())
            return;

        setLastFile (chooser);

        MemoryBlock data;
        processor->getStateInformation (data);

        if (! chooser.getResult().replaceWithData (data.getData(), data.getSize()))
            AlertWindow::showMessageBoxAsync (MessageBoxIconType::WarningIcon,
                                              TRANS ("Error whilst saving"),
                                              TRANS ("Couldn't write to the specified file!"));
    });
}

void VontraStandalonePluginHolder::askUserToLoadState (const String& fileSuffix)
{
    stateFileChooser = std::make_unique<FileChooser> (TRANS ("Load a saved state"), getLastFile(), fileSuffix);
    const auto flags = FileBrowserComponent::openMode | FileBrowserComponent::canSelectFiles;

    stateFileChooser->launchAsync (flags, [this] (const FileChooser& chooser)
    {
        if (chooser.getResult() == File())
            return;

        setLastFile (chooser);

        const auto loaded = loadStateFromFile (chooser.getResult());
        if (loaded.failed())
            AlertWindow::showMessageBoxAsync (MessageBoxIconType::WarningIcon,
                                              TRANS ("Error whilst loading"),
                                              TRANS ("Couldn't read from the specified file!") + "\n\n"
                                                  + loaded.getErrorMessage());
    });
}

Result VontraStandalonePluginHolder::loadStateFromFile (const File& file)
{
    MemoryBlock data;
    const auto read = BoundedFileReader::read (file, BinaryXmlContainer::maximumBytes, data);
    if (read.failed())
        return read;

    const auto state = BinaryXmlContainer::readChecked (data.getData(), data.getSize());
    if (state.element == nullptr)
        return Result::fail ("The file is not a saved Kestrovan state. " + state.result.getErrorMessage());

    if (processor == nullptr)
        return Result::fail ("There is no processor to take the state.");

    processor->setStateInformation (data.getData(), (int) data.getSize());
    return Result::ok();
}

//==============================================================================
VontraStandalonePluginHolder* VontraStandalonePluginHolder::getInstance()
{
    if (PluginHostType::getPluginLoadedAs() != AudioProcessor::wrapperType_Standalone)
        return nullptr;

    auto& desktop = Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<VontraStandaloneFilterWindow*> (desktop.getComponent (i)))
            return window->getPluginHolder();

    return nullptr;
}

//==============================================================================
void VontraStandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                                     int numInputChannels,
                                                                     float* const* outputChannelData,
                                                                     int numOutputChannels,
                                                                     int numSamples,
                                                                     const AudioIODeviceCallbackContext& context)
{
    // The player prepares the processor only for a device that announced its
    // block size: never hand an unprepared processor a block.
    if (! deviceAnnouncedBlockSize)
    {
        for (int i = 0; i < numOutputChannels; ++i)
            if (outputChannelData[i] != nullptr)
                FloatVectorOperations::clear (outputChannelData[i], numSamples);

        return;
    }

    if (muteInput)
    {
        if (numSamples <= emptyBuffer.getNumSamples())
        {
            emptyBuffer.clear();
            inputChannelData = emptyBuffer.getArrayOfReadPointers();
        }
        else
        {
            // Without input channels the player hands the processor silence.
            numInputChannels = 0;
        }
    }

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels,
                                             outputChannelData, numOutputChannels,
                                             numSamples, context);
}

void VontraStandalonePluginHolder::audioDeviceAboutToStart (AudioIODevice* device)
{
    deviceAnnouncedBlockSize = device->getCurrentBufferSizeSamples() > 0;
    emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(),
                         device->getCurrentBufferSizeSamples());
    emptyBuffer.clear();

    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void VontraStandalonePluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
}

void VontraStandalonePluginHolder::valueChanged (Value& value)
{
    muteInput = (bool) value.getValue();
}

void VontraStandalonePluginHolder::timerCallback()
{
    const auto newMidiDevices = MidiInput::getAvailableDevices();

    if (newMidiDevices == lastMidiDevices)
        return;

    for (const auto& device : newMidiDevices)
        if (! lastMidiDevices.contains (device))
            deviceManager.setMidiInputDeviceEnabled (device.identifier, true);

    lastMidiDevices = newMidiDevices;
}

//==============================================================================
void VontraStandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (AudioIODevice* device)
{
    maximumSize = device->getCurrentBufferSizeSamples();
    storedInputChannels.resize ((size_t) device->getActiveInputChannels().countNumberOfSetBits());
    storedOutputChannels.resize ((size_t) device->getActiveOutputChannels().countNumberOfSetBits());

    inner.audioDeviceAboutToStart (device);
}

void VontraStandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (
    const float* const* inputChannelData, int numInputChannels,
    float* const* outputChannelData, int numOutputChannels,
    int numSamples, const AudioIODeviceCallbackContext& context)
{
    if (numSamples < 1)
        return;

    // A device that announced no block size would never advance the loop
    // below: its blocks go through whole.
    if (maximumSize < 1)
    {
        inner.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels,
                                                outputChannelData, numOutputChannels,
                                                numSamples, context);
        return;
    }

    const auto numIns = jmin (numInputChannels, (int) storedInputChannels.size());
    const auto numOuts = jmin (numOutputChannels, (int) storedOutputChannels.size());

    for (int position = 0; position < numSamples;)
    {
        const auto length = jmin (maximumSize, numSamples - position);

        for (int i = 0; i < numIns; ++i)
            storedInputChannels[(size_t) i] = inputChannelData[i] + position;

        for (int i = 0; i < numOuts; ++i)
            storedOutputChannels[(size_t) i] = outputChannelData[i] + position;

        inner.audioDeviceIOCallbackWithContext (storedInputChannels.data(), numIns,
                                                storedOutputChannels.data(), numOuts,
                                                length, context);
        position += length;
    }
}

void VontraStandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped()
{
    inner.audioDeviceStopped();
}

} // namespace juce
