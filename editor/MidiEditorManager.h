#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>

class MidiMapManager;
class MidiMessageProcessor;
class VontraBackgroundVeil;
class VontraMidiLearnPopup;
class VontraMidiMenu;

/** The editor's side of MIDI learn: arms the processor for a control's next
    MIDI message, shows the learn pop-up, records the learned key in the MIDI
    map and shows it in the control's menu. Also serves the preset MIDI menus
    and the top bar's MIDI-map toggle. Everything runs on the message thread. */
class MidiEditorManager
{
public:
    MidiEditorManager (std::function<void()> relayoutCallback,
                       std::function<void (bool)> showAllMenusCallback,
                       VontraMidiMenu* learningMenu,
                       const juce::String& learningTarget,
                       std::shared_ptr<MidiMapManager> midiMap,
                       float menuHeight,
                       MidiMessageProcessor* midiProcessor,
                       VontraMidiLearnPopup* learnPopup,
                       juce::Button* midiMapButton,
                       VontraBackgroundVeil* veil);

    /** Disconnects from the processor and disarms it, so that the next MIDI
        message after the editor has gone is applied, not swallowed. */
    virtual ~MidiEditorManager();

    /** A section's learn request: toggle style for switches and fixed-value
        targets, continuous for every other parameter. */
    void startLearning (juce::AudioProcessorValueTreeState& tree, const juce::String& targetId, VontraMidiMenu* menu);

    /** Arms the processor for the target and opens the learn pop-up; an empty
        target does nothing. */
    void beginLearning (const juce::String& targetId, VontraMidiMenu* menu, bool toggleStyle);

    /** Disarms the processor and lets the learning menu hide unless pinned. */
    void stopLearning();

    /** The processor's learned key, on the message thread. */
    void onMidiLearned (const juce::String& key);

    /** The learn pop-up's "C L E A R": removes the target's mapping. */
    void clearLearningTarget();

    /** Points one of the preset bar's MIDI menus at a preset command. */
    void setupPresetMidiMenu (VontraMidiMenu& menu, const juce::String& command);

    /** Installs the pop-up's, the MIDI-map button's and the processor's callbacks;
        relayout and showAllMenus must be set before. */
    void setLambdas();

    const juce::String& getLearningTarget() const noexcept { return learningTarget; }
    VontraMidiMenu* getLearningMenu() const noexcept { return learningMenu.getComponent(); }

    std::function<void()> relayout;
    std::function<void (bool)> showAllMenus;

    float menuHeight = 1.0f;

    /** Raised when a key was learned; the editor's timer closes the pop-up and clears it. */
    std::atomic<bool> learnedFlag { false };

private:
    juce::Component::SafePointer<VontraMidiMenu> learningMenu;
    juce::String learningTarget;
    std::shared_ptr<MidiMapManager> midiMap;
    MidiMessageProcessor* midiProcessor;
    VontraMidiLearnPopup* learnPopup;
    juce::Button* midiMapButton;
    VontraBackgroundVeil* veil;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEditorManager)
};
