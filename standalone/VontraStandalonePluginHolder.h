#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>

namespace juce
{

/** Turns the product processor into a standalone audio program: owns the
    processor, the audio device manager and the processor player, keeps the
    device setup, the input mute and the processor state in the standalone
    properties file, silences the device input while muted and cuts device
    callbacks to the block size announced at device start. */
class VontraStandalonePluginHolder : private AudioIODeviceCallback,
                                     private Timer,
                                     private Value::Listener
{
public:
    /** Preferred channel counts of the processor. */
    struct PluginInOuts
    {
        short numIns, numOuts;
    };

    VontraStandalonePluginHolder (PropertySet* settingsToUse,
                                  bool takeOwnershipOfSettings = true,
                                  const String& preferredDefaultDeviceName = String(),
                                  const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                                  const Array<PluginInOuts>& channels = Array<PluginInOuts>(),
                                  bool shouldAutoOpenMidiDevices = false);

    ~VontraStandalonePluginHolder() override;

    virtual void createPlugin();
    virtual void deletePlugin();

    void startPlaying();
    void stopPlaying();

    void savePluginState();
    void reloadPluginState();

    void saveAudioDeviceState();

    /** The device setup as the settings store it, its channels those the device plays on now. */
    std::unique_ptr<XmlElement> createAudioDeviceStateXml() const;
    void reloadAudioDeviceState (bool enableAudioInput,
                                 const String& preferredDefaultDeviceName,
                                 const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);

    void askUserToSaveState (const String& fileSuffix = String());
    void askUserToLoadState (const String& fileSuffix = String());

    /** Applies a state file chosen by the user. A file larger than any saved
        state, unreadable, or that is no saved state is refused, saying why, and
        the processor keeps its state. */
    Result loadStateFromFile (const File& file);

    File getLastFile() const;
    void setLastFile (const FileChooser& chooser);

    /** False while no audio device runs (no JACK server, one that stopped,
        a busy card...): the program then plays and records nothing. A device
        whose server stopped stays the current device, closed. */
    bool isAudioDeviceOpen() const
    {
        auto* device = deviceManager.getCurrentAudioDevice();
        return device != nullptr && device->isOpen() && device->isPlaying();
    }

    /** What the user is told while no audio device is open. */
    static String getNoAudioDeviceMessage() { return TRANS ("No audio device is open: choose one in the settings"); }

    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    /** The holder of the program's main window, or null outside the standalone program. */
    static VontraStandalonePluginHolder* getInstance();

    /** Sits between the device and the holder, so that the holder and the
        processor never get a block larger than the one announced at start. */
    class CallbackMaxSizeEnforcer : public AudioIODeviceCallback
    {
    public:
        explicit CallbackMaxSizeEnforcer (AudioIODeviceCallback& callbackToWrap) : inner (callbackToWrap) {}

        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                               float* const* outputChannelData, int numOutputChannels,
                                               int numSamples, const AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (AudioIODevice* device) override;
        void audioDeviceStopped() override;
        void audioDeviceError (const String&) override {}

    private:
        AudioIODeviceCallback& inner;
        int maximumSize = 0;
        std::vector<const float*> storedInputChannels;
        std::vector<float*> storedOutputChannels;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CallbackMaxSizeEnforcer)
    };

    /** The "Audio Settings..." request of the window menu. */
    std::function<void()> onShowAudioSettings = [] {};

    OptionalScopedPointer<PropertySet> settings;
    std::unique_ptr<AudioProcessor> processor;
    AudioDeviceManager deviceManager;
    AudioProcessorPlayer player;
    Array<PluginInOuts> channelConfiguration;

    /** False for a processor without inputs or without outputs: no feedback to avoid. */
    bool processorHasPotentialFeedbackLoop = true;
    std::atomic<bool> muteInput { true };
    Value shouldMuteInput;
    AudioBuffer<float> emptyBuffer;
    bool autoOpenMidiDevices;

    std::unique_ptr<AudioDeviceManager::AudioDeviceSetup> options;
    Array<MidiDeviceInfo> lastMidiDevices;

    std::unique_ptr<FileChooser> stateFileChooser;

private:
    void setupAudioDevices (bool enableAudioInput, const String& preferredDefaultDeviceName,
                            const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);
    void shutDownAudioDevices();

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const String&) override {}

    void valueChanged (Value& value) override;
    void timerCallback() override;

    std::atomic<bool> deviceAnnouncedBlockSize { false };
    CallbackMaxSizeEnforcer maxSizeEnforcer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraStandalonePluginHolder)
};

} // namespace juce
