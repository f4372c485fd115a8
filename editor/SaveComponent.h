#pragma once

#include <functional>
#include "DorvoSavePresetWindowLookAndFeel.h"
#include "VontraCentredLabel.h"
#include "VontraDorvoPopupWindowButton.h"
#include "VontraPopupWindow.h"
#include "VontraTextEditor.h"

class PresetManagerComponent;

/** The preset bar's "Save preset" dialog: a name field, SAVE and CANCEL.
    SAVE (or Return in a non-empty field) runs onConfirm; when that reports a
    failure the dialog stays open and shows the reason, otherwise the dialog
    deletes itself. CANCEL runs onCancel and deletes the dialog. The dialog
    never saves anything itself. */
class SaveComponent : public VontraPopupWindow
{
public:
    /** Made by the preset bar, which wires its callbacks and shows it. */
    explicit SaveComponent (PresetManagerComponent* bar);
    ~SaveComponent() override;

    void layoutContent() override;

    /** Puts a name into the field (shown whole, however long) and lets SAVE follow it. */
    void setPresetName (const juce::String& name);
    juce::String getPresetName() const { return nameField.getText(); }

    /** What SAVE does: nothing for an empty name; otherwise onConfirm, then
        the dialog deletes itself unless onConfirm failed. */
    void confirm();
    /** What CANCEL does: onCancel, then the dialog deletes itself. */
    void cancel();

    /** Shows why the preset could not be saved; typing clears it. */
    void showFailure (const juce::String& reason);
    juce::String getShownFailure() const { return failureMessage.getText(); }

    std::function<juce::Result()> onConfirm = [] { return juce::Result::ok(); };
    std::function<void()> onCancel = [] {};

    VontraCentredLabel title { "Save preset" };
    VontraTextEditor nameField { "preset name text editor", false };
    DorvoSavePresetWindowLookAndFeel lookAndFeel;
    VontraDorvoPopupWindowButton saveButton { "SAVE", "S A V E" };
    VontraDorvoPopupWindowButton cancelButton { "CANCEL", "C A N C E L" };
    VontraCentredLabel failureMessage { "save preset failure", {} };

private:
    void nameChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveComponent)
};
