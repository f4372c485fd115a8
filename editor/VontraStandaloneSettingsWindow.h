#pragma once

#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>
#include "VontraDeviceSelector.h"
#include "VontraPopupWindow.h"
#include "VontraStandaloneLookAndFeel.h"

/** The standalone program's settings pop-up: the input mute and the audio
    and MIDI device selector of the program's device manager. A new selector
    is built every time the window opens, so it always shows the devices of
    the moment. Outside the standalone program it stays empty. */
class VontraStandaloneSettingsWindow : public VontraPopupWindow
{
public:
    explicit VontraStandaloneSettingsWindow (juce::AudioProcessorValueTreeState& tree);
    ~VontraStandaloneSettingsWindow() override;

    /** Builds a new device selector on the standalone holder's device manager
        and ties the mute toggle to the holder's input mute. */
    void createDeviceSelector();

    void layoutContent() override;

    VontraDeviceSelector* getDeviceSelector() const noexcept { return deviceSelector.get(); }
    juce::ToggleButton& getMuteToggle() noexcept { return muteToggle; }

private:
    /** The size the rows scale with: the editor's height, or its width when it stands upright. */
    float scaleReference() const;

    juce::AudioProcessor& processor;
    VontraStandaloneLookAndFeel lookAndFeel;
    std::unique_ptr<VontraDeviceSelector> deviceSelector;
    juce::Label muteLabel { "muteLabel", "Mute:" };
    juce::ToggleButton muteToggle { "M U T E" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraStandaloneSettingsWindow)
};
