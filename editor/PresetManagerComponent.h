#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class StateAndPresetManager;

/** The editor's preset bar: preset menu, previous and next arrows, save,
    delete, undo and redo. This is its working core (menu, buttons and the
    manager's hooks); the editor's styling and dialogs build on it. */
class PresetManagerComponent : public juce::Component
{
public:
    PresetManagerComponent (juce::Component* owner, StateAndPresetManager* manager, bool showUndoRedo);
    ~PresetManagerComponent() override;

    virtual void refreshPresetList();
    void resetButtonStates();
    void switchPreset (bool next);
    void undo();
    void redo();

    /** Callable from any thread: post their work to the message thread. */
    void callPresetMenuSetTextSafe (const juce::String& name);
    void callSwitchPresetSafe (bool next);
    void modifiedCurrentPreset();

    juce::String getPresetMenuText() const { return presetMenu.getText(); }

    std::function<void()> onSaveOpened = [] {}, onDeleteOpened = [] {}, onSaveClosed = [] {}, onDeleteClosed = [] {},
                          onPresetChanged = [] {}, onPreviousRightClick = [] {}, onNextRightClick = [] {},
                          onPresetMenuRightClick = [] {};

    int firstItemId = 2;
    const bool showUndoRedo;

    juce::ComboBox presetMenu { "presets" };
    juce::TextButton previousButton { "<" }, nextButton { ">" };
    juce::TextButton saveButton { "save" }, deleteButton { "delete" }, undoButton { "undo" }, redoButton { "redo" };

protected:
    virtual void updateFirstItemId() {}
    void resized() override;

    juce::Component* owner;
    StateAndPresetManager* manager;

private:
    void setButtonLamdas();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerComponent)
};
