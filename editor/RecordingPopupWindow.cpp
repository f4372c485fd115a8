#include "RecordingPopupWindow.h"

#include <ctime>

RecordingPopupWindow::RecordingPopupWindow()
{
    setupContent();
}

void RecordingPopupWindow::setupContent()
{
    quitButton.setVisible (false);
    nameField.setInputRestrictions (35);
    nameField.setJustification (juce::Justification::centred);
    nameField.onTextChange = [this] { saveButton.setEnabled (nameField.getText().isNotEmpty()); };
    nameField.onReturnKey = [this]
    {
        if (nameField.getText().isNotEmpty())
            onSave (nameField.getText());
    };
    saveButton.onClick = [this] { onSave (nameField.getText()); };
    cancelButton.onClick = [this] { onDelete(); };
    title.setColour (juce::Label::textColourId, colours->get (151));

    addAndMakeVisible (title);
    addAndMakeVisible (nameField);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (cancelButton);
    addChildComponent (innerVeil);
}

void RecordingPopupWindow::setDefaultFileName()
{
    const auto now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    char text[40] {};
    std::strftime (text, sizeof (text), "%Y_%m_%d_%I-%M%p", &local);
    nameField.setText (text, juce::sendNotification);
}

void RecordingPopupWindow::layoutContent()
{
    const auto x = getFloatX(), y = getFloatY(), w = getFloatWidth(), h = getFloatHeight();
    const auto cx = x + 0.5f * w;
    title.placeCentred (cx, y + 0.2f * h, 0.8f * w, 0.08f * h, fonts->get (26));
    nameField.setFloatBounds (cx - 0.4f * w, y + 0.425f * h, 0.8f * w, 0.15f * h);
    const auto e = 0.12f * h;
    saveButton.setFloatBounds (x + 0.1f * w, y + 0.7f * h, 4.0f * e, e);
    cancelButton.setFloatBounds (x + 0.9f * w - 4.0f * e, y + 0.7f * h, 4.0f * e, e);
    innerVeil.setFloatBounds (getLocalFloatBounds());
}
