#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>
#include "MidiMapManager.h"

class MidiMessageProcessor;
class VontraBackgroundVeil;
class VontraMidiLearnPopup;
class VontraMidiMenu;

/** The editor's side of MIDI learn: arms the processor's MIDI message
    processor, shows the learn pop-up, records the learned key and serves the
    preset MIDI menus and the MIDI-map toggle. Minimal form: arms and stops
    learning and records keys; no styling of its own. */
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
    virtual ~MidiEditorManager();

    void startLearning (juce::AudioProcessorValueTreeState& tree, const juce::String& targetId, VontraMidiMenu* menu);
    void beginLearning (const juce::String& targetId, VontraMidiMenu* menu, bool toggleStyle);
    void stopLearning();
    void onMidiLearned (const juce::String& key);
    void clearLearningTarget();
    void setupPresetMidiMenu (VontraMidiMenu& menu, const juce::String& command);
    void setLambdas();

    std::function<void()> relayout;
    std::function<void (bool)> showAllMenus;
    float menuHeight = 1.0f;
    std::atomic<bool> learnedFlag { false };

    const juce::String& getLearningTarget() const noexcept { return learningTarget; }
    VontraMidiMenu* getLearningMenu() const noexcept { return learningMenu; }

private:
    VontraMidiMenu* learningMenu = nullptr;
    juce::String learningTarget;
    std::shared_ptr<MidiMapManager> midiMap;
    MidiMessageProcessor* midiProcessor;
    VontraMidiLearnPopup* learnPopup;
    juce::Button* midiMapButton;
    VontraBackgroundVeil* veil;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEditorManager)
};
