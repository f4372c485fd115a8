#pragma once

#include <memory>
#include <juce_audio_devices/juce_audio_devices.h>
#include "AudioDeviceSettingsPanel.h"
#include "FloatPrecisionComponent.h"
#include "MidiInputSelectorComponentListBox.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** The standalone program's audio and MIDI device chooser: the device type
    (when there is a choice), the settings of that type's devices, the MIDI
    inputs and the MIDI output. It keeps no settings of its own: every control
    changes the device manager, which the program saves. It follows the device
    manager's changes and looks for new devices once a second. */
class VontraDeviceSelector : public FloatPrecisionComponent,
                             private juce::ChangeListener,
                             private juce::Timer
{
public:
    using MidiInputSelectorComponentListBox = ::MidiInputSelectorComponentListBox;

    VontraDeviceSelector (juce::AudioDeviceManager&, int minInputChannels, int maxInputChannels,
                          int minOutputChannels, int maxOutputChannels, bool showMidiInputOptions,
                          bool showMidiOutputSelector, bool showChannelsAsStereoPairs,
                          bool hideAdvancedOptionsWithButton);
    ~VontraDeviceSelector() override;

    void updateAllControls();
    void resized() override;

    /** Layout metrics, set by the owner before it places the selector. */
    float rowHeight = 1.0f;
    float labelFontHeight = 1.0f;
    float labelWidth = 1.0f;
    float rowGap = 1.0f;
    float controlX = 1.0f;
    float labelX = 1.0f;

    juce::ComboBox* getDeviceTypeBox() const noexcept { return deviceTypeBox.get(); }
    AudioDeviceSettingsPanel* getSettingsPanel() const noexcept { return settingsPanel.get(); }
    MidiInputSelectorComponentListBox* getMidiInputList() const noexcept { return midiInputsList.get(); }
    juce::ComboBox* getMidiOutputBox() const noexcept { return midiOutputSelector.get(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void deviceTypeChanged();
    void midiOutputChanged();
    void updateSettingsPanel();
    void updateMidiOutputBox();
    std::unique_ptr<juce::Label> makeLabel (const juce::String& text, const juce::String& name = {});

    juce::AudioDeviceManager& deviceManager;
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::unique_ptr<juce::ComboBox> deviceTypeBox;
    std::unique_ptr<juce::Label> deviceTypeLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> settingsPanel;
    juce::String settingsPanelType;
    const int minOutputChannels, maxOutputChannels, minInputChannels, maxInputChannels;
    const bool showChannelsAsStereoPairs, hideAdvancedOptionsWithButton;
    juce::Array<juce::MidiDeviceInfo> currentMidiOutputs;
    std::unique_ptr<MidiInputSelectorComponentListBox> midiInputsList;
    std::unique_ptr<juce::ComboBox> midiOutputSelector;
    std::unique_ptr<juce::Label> midiInputsLabel, midiOutputLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDeviceSelector)
};
