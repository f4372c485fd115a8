#include "ConfirmDeleteRecordingPopupWindow.h"

ConfirmDeleteRecordingPopupWindow::ConfirmDeleteRecordingPopupWindow()
{
    setupContent();
}

void ConfirmDeleteRecordingPopupWindow::setupContent()
{
    quitButton.setVisible (false);
    deleteButton.onClick = [this] { onConfirm(); };
    cancelButton.onClick = [this] { onCancel(); };
    title.setColour (juce::Label::textColourId, colours->get (151));
    addAndMakeVisible (title);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (cancelButton);
}

void ConfirmDeleteRecordingPopupWindow::layoutContent()
{
    const auto x = getFloatX(), y = getFloatY(), w = getFloatWidth(), h = getFloatHeight();
    title.placeCentred (x + 0.5f * w, y + 0.3f * h, 0.8f * w, 0.085f * h, fonts->get (26));
    const auto e = 0.11f * h;
    const auto m = (w - 8.0f * e) * 0.33f;
    deleteButton.setFloatBounds (x + m, y + 0.62f * h, 4.0f * e, e);
    cancelButton.setFloatBounds (x + w - m - 4.0f * e, y + 0.62f * h, 4.0f * e, e);
}
