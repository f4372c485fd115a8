#include "ConfirmDeleteRecordingPopupWindow.h"

ConfirmDeleteRecordingPopupWindow::ConfirmDeleteRecordingPopupWindow()
{
    setWantsKeyboardFocus (true);
    setupContent();
    setLambdas();
}

void ConfirmDeleteRecordingPopupWindow::setupContent()
{
    quitButton.setVisible (false);
    deleteButton.setCustomColour (colours->get (162));
    title.setColour (juce::Label::textColourId, colours->get (151));

    addAndMakeVisible (title);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (cancelButton);
}

void ConfirmDeleteRecordingPopupWindow::setLambdas()
{
    deleteButton.onClick = [this] { onConfirm(); };
    cancelButton.onClick = [this] { onCancel(); };
}

void ConfirmDeleteRecordingPopupWindow::focusGained (juce::Component::FocusChangeType)
{
    cancelButton.grabKeyboardFocus();
}

bool ConfirmDeleteRecordingPopupWindow::isUpright() const
{
    const auto* editor = getParentComponent();
    return editor != nullptr && editor->getHeight() > editor->getWidth();
}

void ConfirmDeleteRecordingPopupWindow::layoutContent()
{
    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto upright = isUpright();

    title.placeCentred (area.getCentreX(), y + 0.3f * h, 0.8f * w, (upright ? 0.105f : 0.085f) * h, fonts->get (26));

    const auto buttonHeight = (upright ? 0.15f : 0.11f) * h;
    const auto margin = (w - 8.0f * buttonHeight) * 0.33f;
    deleteButton.setFloatBounds (x + margin, y + 0.62f * h, 4.0f * buttonHeight, buttonHeight);
    cancelButton.setFloatBounds (x + w - margin - 4.0f * buttonHeight, y + 0.62f * h, 4.0f * buttonHeight, buttonHeight);
}
