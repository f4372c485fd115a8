#pragma once

#include <functional>
#include "VontraCentredLabel.h"
#include "VontraPopupWindow.h"

/** What the preset bar's save and delete dialogs share: a confirm and a
    cancel action and a line that says why a confirm failed.

    Confirming runs onConfirm; when it reports a failure the dialog stays
    open and shows the reason, otherwise the dialog deletes itself. Cancelling
    runs onCancel and deletes the dialog. The dialogs never act on presets
    themselves: everything goes through these two callbacks. */
class PresetDialogWindow : public VontraPopupWindow
{
public:
    explicit PresetDialogWindow (const juce::String& name);

    /** What the confirm button does. */
    void confirm();
    /** What the cancel button does. */
    void cancel();

    void showFailure (const juce::String& reason);
    juce::String getShownFailure() const { return failureMessage.getText(); }

    std::function<juce::Result()> onConfirm = [] { return juce::Result::ok(); };
    std::function<void()> onCancel = [] {};

protected:
    /** Whether there is anything to confirm yet. */
    virtual bool canConfirm() const { return true; }

    /** The smaller side of the area the editor is shown in (the dialog's own
        height when it is not in an editor): the dialogs' controls scale with it. */
    float editorFrameSide() const;

    /** Centres the failure line, which wraps onto a second line when needed. */
    void placeFailureMessage (float messageCentreX, float messageCentreY, float width, float height);

    VontraCentredLabel failureMessage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDialogWindow)
};
