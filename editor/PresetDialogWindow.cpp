/*
 * Implements the confirm, cancel and failure line shared by the preset dialogs. Confirm and cancel
 * both end in delete this, so a dialog must be heap-allocated and nothing may touch it after
 * either returns. The one exception is a failed confirm, which leaves the dialog open.
 */
#include "PresetDialogWindow.h"

#include "EditorFrameSize.h"

PresetDialogWindow::PresetDialogWindow (const juce::String& name)
    : VontraPopupWindow (name), failureMessage (name + " failure", {})
{
    quitButton.setVisible (false);
    failureMessage.setColour (juce::Label::textColourId, colours->get (45));
    // A minimum horizontal scale of 1 keeps the text from being squeezed sideways.
    failureMessage.setMinimumHorizontalScale (1.0f);
}

void PresetDialogWindow::confirm()
{
    // When canConfirm is false nothing runs and the dialog stays open.
    if (! canConfirm())
        return;

    const auto result = onConfirm();
    if (result.failed())
    {
        // The reason replaces any failure text shown before.
        showFailure (result.getErrorMessage());
        return;
    }

    delete this;
}

void PresetDialogWindow::cancel()
{
    onCancel();
    delete this;
}

void PresetDialogWindow::showFailure (const juce::String& reason)
{
    failureMessage.setText (reason, juce::dontSendNotification);
}

float PresetDialogWindow::editorFrameSide() const
{
    const auto frame = EditorFrameSize::of (getParentComponent());
    return frame.isEmpty() ? getFloatHeight() : EditorFrameSize::smallerSide (frame);
}

void PresetDialogWindow::placeFailureMessage (float messageCentreX, float messageCentreY, float width, float height)
{
    failureMessage.placeCentred (messageCentreX, messageCentreY, width, height, fonts->get (25));
    // The font height is 45% of the line height, so an 18 px line gets 8.1 px text.
    failureMessage.setFont (fonts->get (25).withHeight (0.45f * height));
}
