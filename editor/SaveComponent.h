#pragma once

#include "DorvoSavePresetWindowLookAndFeel.h"
#include "PresetDialogWindow.h"
#include "VontraDorvoPopupWindowButton.h"
#include "VontraTextEditor.h"

class PresetManagerComponent;

/** The preset bar's "Save preset" dialog: a name field, SAVE and CANCEL.
    SAVE, or Return in the field, confirms; an empty name cannot be confirmed. */
class SaveComponent : public PresetDialogWindow
{
public:
    /** Made by the preset bar, which wires its callbacks and shows it. */
    explicit SaveComponent (PresetManagerComponent* bar);
    ~SaveComponent() override;

    void layoutContent() override;

    /** Puts a name into the field (shown whole, however long) and lets SAVE follow it. */
    void setPresetName (const juce::String& name);
    juce::String getPresetName() const { return nameField.getText(); }

    VontraCentredLabel title { "Save preset" };
    VontraTextEditor nameField { "preset name text editor", false };
    DorvoSavePresetWindowLookAndFeel lookAndFeel;
    VontraDorvoPopupWindowButton saveButton { "SAVE", "S A V E" };
    VontraDorvoPopupWindowButton cancelButton { "CANCEL", "C A N C E L" };

protected:
    bool canConfirm() const override { return nameField.getText().isNotEmpty(); }

private:
    void nameChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveComponent)
};
