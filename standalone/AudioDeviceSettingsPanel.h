#pragma once

#include <memory>
#include "AudioDeviceSetupDetails.h"
#include "ChannelSelectorListBox.h"
#include "FloatPrecisionComponent.h"
#include "SimpleDeviceManagerInputLevelMeter.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** The settings of one audio device type: input and output device, channels,
    sample rate and buffer size, a test tone and an input meter. Every control
    changes the device manager at once; a change the manager refuses is shown
    in an alert. Controls appear only while they apply (no rate box without an
    open device, no input box for a type without separate inputs). */
class AudioDeviceSettingsPanel : public FloatPrecisionComponent,
                                 private juce::ChangeListener
{
public:
    using ChannelSelectorListBox = ::ChannelSelectorListBox;

    AudioDeviceSettingsPanel (juce::AudioIODeviceType&, const AudioDeviceSetupDetails&, bool hideAdvancedOptions);
    ~AudioDeviceSettingsPanel() override;

    void updateAllControls();
    void resized() override;

    /** Brings the controls up to date with what the device does now. The device
        manager announces only the changes made through it; a JACK server that
        changes its buffer size, or dies and comes back, tells it nothing. The
        device selector calls this once a second. */
    void followDevice();

    /** The buffer-size box's text for n samples at a sample rate. */
    static juce::String bufferSizeText (int samples, double sampleRate);

    juce::ComboBox* getOutputDeviceBox() const noexcept { return outputDeviceBox.get(); }
    juce::ComboBox* getInputDeviceBox() const noexcept { return inputDeviceBox.get(); }
    juce::ComboBox* getSampleRateBox() const noexcept { return sampleRateBox.get(); }
    juce::ComboBox* getBufferSizeBox() const noexcept { return bufferSizeBox.get(); }
    juce::TextButton* getTestButton() const noexcept { return testButton.get(); }
    ChannelSelectorListBox* getInputChannelList() const noexcept { return inputChannelList.get(); }
    ChannelSelectorListBox* getOutputChannelList() const noexcept { return outputChannelList.get(); }
    SimpleDeviceManagerInputLevelMeter* getInputLevelMeter() const noexcept { return inputLevelMeter.get(); }

private:
    enum class Change { output, input, sampleRate, bufferSize };

    /** What the controls show of the device and its type. */
    struct ShownDevice
    {
        bool running = false;
        double sampleRate = 0.0;
        int bufferSize = 0;
        juce::Array<double> sampleRates;
        juce::Array<int> bufferSizes;
        juce::StringArray inputDevices, outputDevices, inputChannels, outputChannels;

        bool operator== (const ShownDevice&) const;
        bool operator!= (const ShownDevice& other) const { return ! operator== (other); }
    };

    ShownDevice describeDevice();

    /** The manager's current device while it runs; null without one, or when
        it stopped on its own (its JACK server went away). */
    juce::AudioIODevice* getRunningDevice() const;
    bool hasDeviceThatStopped() const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void updateOutputsComboBox();
    void updateInputsComboBox();
    void updateChannelList (ChannelSelectorListBox::Kind);
    void updateSampleRateComboBox (juce::AudioIODevice&);
    void updateBufferSizeComboBox (juce::AudioIODevice&);
    void removeDeviceDependentControls();
    void updateConfig (Change);

    void fillDeviceBox (juce::ComboBox&, bool inputs);
    void selectCurrentDevice (juce::ComboBox&, bool inputs);
    std::unique_ptr<juce::Label> makeLabel (const juce::String& text);
    juce::String noneItemText() const;

    juce::AudioIODeviceType& type;
    const AudioDeviceSetupDetails setup;

    std::unique_ptr<juce::ComboBox> outputDeviceBox, inputDeviceBox, sampleRateBox, bufferSizeBox;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel,
                                 inputChanLabel, outputChanLabel;
    std::unique_ptr<juce::TextButton> testButton;
    std::unique_ptr<SimpleDeviceManagerInputLevelMeter> inputLevelMeter;
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::unique_ptr<ChannelSelectorListBox> inputChannelList, outputChannelList;
    ShownDevice shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};
