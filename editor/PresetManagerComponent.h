#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "FloatPrecisionComponent.h"

#include <functional>

class DeleteComponent;
class SaveComponent;
class StateAndPresetManager;

/** The editor's preset bar: preset menu, previous and next arrows, save,
    delete, undo and redo. This is its working core (menu, buttons, plain
    dialogs and the manager's hooks); the editor's styling builds on it. */
class PresetManagerComponent : public FloatPrecisionComponent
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

    /** The save and delete dialogs, shown in the owner above its veil. */
    void openSavePopup();
    void openDeletePopup();
    /** Removes an open dialog without running any of its callbacks. */
    void closeSavePopup();
    void closeDeletePopup();
    /** The bar's tooltips become hidden children of the owner (this bar has none). */
    void addTooltipsToOwner() {}

    /** Rectangles of the arrows and the menu in the owner's coordinates. */
    juce::Rectangle<float> getPreviousButtonBounds() const { return boundsInOwner (previousButton); }
    juce::Rectangle<float> getPresetMenuBounds() const { return boundsInOwner (presetMenu); }
    juce::Rectangle<float> getNextButtonBounds() const { return boundsInOwner (nextButton); }

    bool saveOpen = false, deleteOpen = false;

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
    juce::Rectangle<float> boundsInOwner (const juce::Component& control) const;

    juce::Component::SafePointer<SaveComponent> saveDialog;
    juce::Component::SafePointer<DeleteComponent> deleteDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerComponent)
};
