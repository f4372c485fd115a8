#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include "VontraListBox.h"

/** The device selector's list of MIDI inputs: a tick box per input that
    enables or disables it in the device manager. It is its own model. */
class MidiInputSelectorComponentListBox : public VontraListBox,
                                          private juce::ListBoxModel
{
public:
    explicit MidiInputSelectorComponentListBox (juce::AudioDeviceManager&);

    /** Takes the inputs the system offers now. */
    void setDevices (const juce::Array<juce::MidiDeviceInfo>& devices);
    const juce::Array<juce::MidiDeviceInfo>& getDevices() const noexcept { return devices; }

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;

    /** The part of a device name after its last space, as the list shows it. */
    static juce::String shownName (const juce::String& deviceName);

private:
    void flipEnablement (int row);

    juce::AudioDeviceManager& deviceManager;
    juce::Array<juce::MidiDeviceInfo> devices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputSelectorComponentListBox)
};
