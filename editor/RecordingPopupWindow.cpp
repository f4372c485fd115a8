#include "RecordingPopupWindow.h"

#include <ctime>

RecordingPopupWindow::RecordingPopupWindow()
{
    lookAndFeel.setColour (juce::TextEditor::textColourId, colours->get (10));
    lookAndFeel.setColour (juce::TextEditor::highlightedTextColourId, colours->get (9));
    lookAndFeel.setColour (juce::Label::textColourId, colours->get (9));
    lookAndFeel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
    setLookAndFeel (&lookAndFeel);

    setupContent();
    setLambdas();
}

RecordingPopupWindow::~RecordingPopupWindow()
{
    setLookAndFeel (nullptr);
}

void RecordingPopupWindow::setupContent()
{
    quitButton.setVisible (false);

    fileNameField.setJustification (juce::Justification::centred);
    fileNameField.setTextToShowWhenEmpty ("File Name", colours->get (12));
    saveButton.setCustomColour (juce::Colour (80, 80, 80));
    saveButton.setEnabled (false);
    title.setColour (juce::Label::textColourId, colours->get (151));
    errorLabel.setColour (juce::Label::textColourId, colours->get (162).brighter (0.4f));
    incompleteNotice.setColour (juce::Label::textColourId, colours->get (162).brighter (0.4f));
    incompleteNotice.setMinimumHorizontalScale (0.8f);

    addAndMakeVisible (title);
    addAndMakeVisible (fileNameField);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (cancelButton);
    addChildComponent (errorLabel);
    addChildComponent (incompleteNotice);
    addChildComponent (innerVeil);
}

void RecordingPopupWindow::setLambdas()
{
    fileNameField.onTextChange = [this]
    {
        saveButton.setEnabled (fileNameField.getText().isNotEmpty());
        errorLabel.setVisible (false);
    };
    fileNameField.onReturnKey = [this] { submit(); };
    saveButton.onClick = [this] { submit(); };
    cancelButton.onClick = [this] { onDelete(); };
}

void RecordingPopupWindow::submit()
{
    if (fileNameField.getText().isNotEmpty())
        onSave (fileNameField.getText());
}

juce::String RecordingPopupWindow::defaultFileNameFor (juce::Time time)
{
    const auto seconds = (std::time_t) (time.toMilliseconds() / 1000);
    std::tm local {};
    localtime_r (&seconds, &local);

    char buffer[40] {};
    std::strftime (buffer, sizeof (buffer), "%Y_%m_%d_%I-%M%p", &local);
    return juce::String (buffer);
}

void RecordingPopupWindow::setDefaultFileName()
{
    fileNameField.setText (defaultFileNameFor (juce::Time::getCurrentTime()), true);
}

void RecordingPopupWindow::showError (const juce::String& reason)
{
    errorLabel.setText (reason, juce::dontSendNotification);
    errorLabel.setVisible (true);
}

void RecordingPopupWindow::setIncompleteTake (const juce::String& whyItStopped)
{
    title.setText (whyItStopped.isEmpty() ? "Save Recording" : "Save Incomplete Recording", juce::dontSendNotification);
    incompleteNotice.setText (whyItStopped, juce::dontSendNotification);
    incompleteNotice.setVisible (whyItStopped.isNotEmpty());
}

bool RecordingPopupWindow::isUpright() const
{
    const auto* editor = getParentComponent();
    return editor != nullptr && editor->getHeight() > editor->getWidth();
}

void RecordingPopupWindow::layoutContent()
{
    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto cx = area.getCentreX();
    const auto upright = isUpright();

    title.placeCentred (cx, y + 0.2f * h, 0.8f * w, (upright ? 0.1f : 0.08f) * h, fonts->get (26));

    const auto fieldHeight = (upright ? 0.18f : 0.15f) * h;
    fileNameField.setFloatBounds (cx - 0.4f * w, y + 0.5f * h - fieldHeight / 2.0f, 0.8f * w, fieldHeight);
    fileNameField.applyFontToAllText (fonts->get (25).withHeight (0.55f * fieldHeight));

    errorLabel.placeCentred (cx, y + 0.635f * h, 0.9f * w, 0.06f * h, fonts->get (25));

    // Two lines between the title and the field: the reason leads, so it shows first.
    incompleteNotice.placeCentred (cx, y + 0.315f * h, 0.9f * w, 0.1f * h, fonts->get (25));
    incompleteNotice.setFont (fonts->get (25).withHeight (0.045f * h));

    const auto buttonHeight = (upright ? 0.14f : 0.12f) * h;
    saveButton.setFloatBounds (x + 0.1f * w, y + 0.7f * h, 4.0f * buttonHeight, buttonHeight);
    cancelButton.setFloatBounds (x + w - 0.1f * w - 4.0f * buttonHeight, y + 0.7f * h, 4.0f * buttonHeight, buttonHeight);

    innerVeil.setFloatBounds (area);
}
