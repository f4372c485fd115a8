#pragma once

#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include "VontraPopupWindow.h"

/** The standalone program's audio and MIDI settings pop-up. Minimal form:
    JUCE's own device selector and a mute toggle, plainly laid out. */
class VontraStandaloneSettingsWindow : public VontraPopupWindow
{
public:
    explicit VontraStandaloneSettingsWindow (juce::AudioProcessorValueTreeState& tree);
    ~VontraStandaloneSettingsWindow() override;

    /** A new device selector on the standalone holder's devices; nothing outside the standalone program. */
    void createDeviceSelector();

    void layoutContent() override;

    juce::ToggleButton muteToggle { "M U T E" };

private:
    juce::AudioProcessorValueTreeState& parameters;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraStandaloneSettingsWindow)
};
