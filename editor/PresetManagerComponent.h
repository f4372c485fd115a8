#pragma once

#include <functional>
#include "DeleteComponent.h"
#include "DorvoPresetComboBoxLookAndFeel.h"
#include "FloatPrecisionComponent.h"
#include "PresetBarInterface.h"
#include "PresetListComboBox.h"
#include "SaveComponent.h"
#include "VontraDorvoPreviousNextButton.h"
#include "VontraDorvoTopIconButton.h"
#include "VontraTooltipPopup.h"

class StateAndPresetManager;

/** The editor's preset bar: save and delete, previous, the preset menu,
    next, undo and redo, in one centred row. It shows the current preset's
    name ("*" after it while modified), loads the preset picked in the menu or
    by the arrows, opens the save and delete dialogs and steps the processor's
    undo history.

    Made for an editor by PresetBarFactory and attached to the preset manager,
    which drives it through PresetBarInterface; everything here runs
    on the message thread. Other threads reach it only through the three
    posting calls (MIDI preset commands, the modified mark). */
class PresetManagerComponent : public FloatPrecisionComponent,
                               public PresetBarInterface,
                               private juce::ChangeListener
{
public:
    PresetManagerComponent (juce::Component* owner, StateAndPresetManager* manager, bool showUndoRedo);
    ~PresetManagerComponent() override;

    /** Fills the menu from the manager's list and shows the current name,
        which loads that preset again when it is a listed, unmodified one. */
    virtual void refreshPresetList();
    void resetButtonStates();
    /** Steps to the next or previous preset of the list, wrapping around. */
    void switchPreset (bool next);
    void undo();
    void redo();

    /** Callable from any thread: each posts its work to the message thread,
        where it is dropped when the bar has gone by then. */
    void callPresetMenuSetTextSafe (const juce::String& name);
    void callSwitchPresetSafe (bool next);
    void modifiedCurrentPreset();

    /** A further undoable change was made while the preset was already
        modified: undo and redo follow the undo history again. */
    void undoableChangeMade();

    void openSavePopup();
    void openDeletePopup();
    /** Close an open dialog without running its callbacks (the editor closing its pop-ups). */
    void closeSavePopup();
    void closeDeletePopup();

    /** Adds the tooltips to the owner as hidden children; the editor calls it right after adding the bar. */
    void addTooltipsToOwner();

    /** Shows a name in the menu: a listed name selects (and so loads) its
        preset; the current name with its modified mark selects nothing. */
    void showPresetName (const juce::String& name);

    // What the preset manager asks of its bar (PresetBarInterface).
    void postShownName (const juce::String& name) final { callPresetMenuSetTextSafe (name); }
    void showName (const juce::String& name) final { showPresetName (name); }
    void clearShownName() final { presetMenu.setSelectedId (0, juce::sendNotificationAsync); }
    void markModified() final { modifiedCurrentPreset(); }
    void noteUndoableChange() final { undoableChangeMade(); }
    void stepPreset (bool next) final { switchPreset (next); }
    void refreshList() final { refreshPresetList(); }
    void presetLoading (bool deletable) final;
    void stateChangeFinished() final;

    juce::String getPresetMenuText() const { return presetMenu.getText(); }
    /** Why the last preset chosen in the bar could not be loaded, while the bar shows it; empty otherwise. */
    juce::String getShownLoadFailure() const;
    /** The menu's text without the modified mark. */
    juce::String getShownPresetName() const;

    /** The controls' exact rectangles in the owner's coordinates. */
    juce::Rectangle<float> getPreviousButtonBounds() const;
    juce::Rectangle<float> getPresetMenuBounds() const;
    juce::Rectangle<float> getNextButtonBounds() const;

    SaveComponent* getSaveDialog() const { return saveDialog.getComponent(); }
    DeleteComponent* getDeleteDialog() const { return deleteDialog.getComponent(); }

    std::function<void()> onSaveOpened = [] {}, onDeleteOpened = [] {}, onSaveClosed = [] {}, onDeleteClosed = [] {},
                          onPresetChanged = [] {}, onPreviousRightClick = [] {}, onNextRightClick = [] {},
                          onPresetMenuRightClick = [] {};

    int firstItemId = 2;
    const bool showUndoRedo;
    bool saveOpen = false, deleteOpen = false;

protected:
    DorvoPresetComboBoxLookAndFeel lookAndFeel;
    juce::Component* owner;
    StateAndPresetManager* manager;

public:
    PresetListComboBox presetMenu { "presets" };
    VontraDorvoPreviousNextButton previousButton { false }, nextButton { true };
    VontraDorvoTopIconButton saveButton { "save" }, deleteButton { "delete" }, undoButton { "undo" }, redoButton { "redo" };
    VontraTooltipPopup saveTooltip { "save tooltip", "SAVE PRESET", &saveButton };
    VontraTooltipPopup deleteTooltip { "delete tooltip", "DELETE PRESET", &deleteButton };
    VontraTooltipPopup undoTooltip { "undo tooltip", "UNDO CHANGE", &undoButton };
    VontraTooltipPopup redoTooltip { "redo tooltip", "REDO CHANGE", &redoButton };
    /** Under the menu after a chosen preset failed to load: says why. */
    VontraTooltipPopup loadFailureTooltip { "load failure" };

protected:
    virtual void updateFirstItemId() {}
    virtual void layoutContent();
    void resized() override;

private:
    void setButtonLamdas();
    void presetMenuChanged();
    /** Loads the chosen preset; on failure the bar shows the loaded one again and why. */
    juce::Result loadChosenPreset (const juce::String& name);
    void showLoadedPresetName();
    void showLoadFailure (const juce::String& reason);
    void hideLoadFailure();
    void placeLoadFailure();
    juce::String withoutModifiedMark (const juce::String& shown) const;
    /** The position (1 for the first preset) of the item with that text, 0 when none. */
    int positionOf (const juce::String& name) const;

    void followUndoHistory();
    void stopFollowingUndoHistory();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void showDialog (PresetDialogWindow&);
    juce::Result saveCurrentPreset();
    juce::Result deleteShownPreset (const juce::String& shownName);
    void saveDialogClosed();
    void deleteDialogClosed();
    void placeOpenDialogs();
    void placeTooltips();
    juce::Rectangle<float> toOwner (juce::Rectangle<float> localBounds) const;

    juce::Component::SafePointer<SaveComponent> saveDialog;
    juce::Component::SafePointer<DeleteComponent> deleteDialog;
    bool followingUndoHistory = false;
    /** The menu position of the last step whose preset could not be loaded; 0 when none. */
    int failedStepPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerComponent)
};
