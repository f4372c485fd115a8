#include "SaveComponent.h"

#include "EditorFrameSize.h"

SaveComponent::SaveComponent (PresetManagerComponent*)
{
    lookAndFeel.setColour (juce::TextEditor::textColourId, colours->get (10));
    lookAndFeel.setColour (juce::TextEditor::highlightedTextColourId, colours->get (9));
    lookAndFeel.setColour (juce::Label::textColourId, colours->get (9));
    lookAndFeel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
    lookAndFeel.setColour (juce::CaretComponent::caretColourId, colours->get (10));

    quitButton.setVisible (false);

    nameField.onTextChange = [this] { nameChanged(); };
    nameField.onReturnKey = [this]
    {
        if (nameField.getText().isNotEmpty())
            confirm();
    };
    saveButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { cancel(); };

    setLookAndFeel (&lookAndFeel);
    nameField.setJustification (juce::Justification::centred);
    nameField.setTextToShowWhenEmpty ("Preset Name", colours->get (12));
    saveButton.setCustomColour (juce::Colour (80, 80, 80));
    title.setColour (juce::Label::textColourId, colours->get (151));
    failureMessage.setColour (juce::Label::textColourId, colours->get (45));
    failureMessage.setMinimumHorizontalScale (1.0f);

    addAndMakeVisible (title);
    addAndMakeVisible (nameField);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (failureMessage);
    nameChanged();
}

SaveComponent::~SaveComponent()
{
    setLookAndFeel (nullptr);
}

void SaveComponent::setPresetName (const juce::String& name)
{
    nameField.setText (name, true);
    nameChanged();
}

void SaveComponent::nameChanged()
{
    saveButton.setEnabled (nameField.getText().isNotEmpty());
    failureMessage.setText ({}, juce::dontSendNotification);
}

void SaveComponent::showFailure (const juce::String& reason)
{
    failureMessage.setText (reason, juce::dontSendNotification);
}

void SaveComponent::confirm()
{
    if (nameField.getText().isEmpty())
        return;

    const auto result = onConfirm();
    if (result.failed())
    {
        showFailure (result.getErrorMessage());
        return;
    }

    delete this;
}

void SaveComponent::cancel()
{
    onCancel();
    delete this;
}

void SaveComponent::layoutContent()
{
    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto cx = area.getCentreX();

    const auto frame = EditorFrameSize::of (getParentComponent());
    const auto s = frame.isEmpty() ? h : EditorFrameSize::smallerSide (frame);

    title.placeCentred (cx, y + 0.2f * h, 0.8f * w, 0.032f * s, fonts->get (26));

    const auto u = 0.04f * s;
    saveButton.setFloatBounds (x + 0.1f * w, y + 0.7f * h, 4.0f * u, u);
    cancelButton.setFloatBounds (x + w - 0.1f * w - 4.0f * u, y + 0.7f * h, 4.0f * u, u);

    nameField.setFloatBounds (cx - 0.4f * w, y + 0.5f * h - 0.075f * h, 0.8f * w, 0.15f * h);
    const auto nameFont = fonts->get (25).withHeight (0.55f * nameField.getFloatHeight());
    nameField.setFont (nameFont);
    nameField.applyFontToAllText (nameFont);

    // The reason for a failed save sits between the field and the buttons, on up to two lines.
    const auto messageHeight = 0.11f * h;
    failureMessage.placeCentred (cx, y + 0.6375f * h, 0.9f * w, messageHeight, fonts->get (25));
    failureMessage.setFont (fonts->get (25).withHeight (0.45f * messageHeight));
}
