#pragma once

#include <functional>
#include "VontraCentredLabel.h"
#include "VontraDorvoPopupWindowButton.h"
#include "VontraPopupWindow.h"

class PresetManagerComponent;

/** The preset bar's "Delete preset?" dialog: DELETE and CANCEL. DELETE runs
    onConfirm; when that reports a failure the dialog stays open and shows
    why nothing was deleted, otherwise the dialog deletes itself. CANCEL runs
    onCancel and deletes the dialog. The dialog never deletes a preset itself. */
class DeleteComponent : public VontraPopupWindow
{
public:
    /** Made by the preset bar, which wires its callbacks and shows it. */
    explicit DeleteComponent (PresetManagerComponent* bar);
    ~DeleteComponent() override = default;

    void layoutContent() override;

    /** What DELETE does. */
    void confirm();
    /** What CANCEL does. */
    void cancel();

    void showFailure (const juce::String& reason);
    juce::String getShownFailure() const { return failureMessage.getText(); }

    std::function<juce::Result()> onConfirm = [] { return juce::Result::ok(); };
    std::function<void()> onCancel = [] {};

    VontraCentredLabel title { "Delete preset?" };
    VontraDorvoPopupWindowButton deleteButton { "DELETE", "D E L E T E" };
    VontraDorvoPopupWindowButton cancelButton { "CANCEL", "C A N C E L" };
    VontraCentredLabel failureMessage { "delete preset failure", {} };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeleteComponent)
};
