#include "SaveComponent.h"

SaveComponent::SaveComponent (PresetManagerComponent*) : PresetDialogWindow ("save preset")
{
    lookAndFeel.setColour (juce::TextEditor::textColourId, colours->get (10));
    lookAndFeel.setColour (juce::TextEditor::highlightedTextColourId, colours->get (9));
    lookAndFeel.setColour (juce::Label::textColourId, colours->get (9));
    lookAndFeel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
    lookAndFeel.setColour (juce::CaretComponent::caretColourId, colours->get (10));

    nameField.onTextChange = [this] { nameChanged(); };
    nameField.onReturnKey = [this] { confirm(); };
    saveButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { cancel(); };

    setLookAndFeel (&lookAndFeel);
    nameField.setJustification (juce::Justification::centred);
    nameField.setTextToShowWhenEmpty ("Preset Name", colours->get (12));
    saveButton.setCustomColour (juce::Colour (80, 80, 80));
    title.setColour (juce::Label::textColourId, colours->get (151));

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
    saveButton.setEnabled (canConfirm());
    showFailure ({});
}

void SaveComponent::layoutContent()
{
    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto cx = area.getCentreX();
    const auto s = editorFrameSide();

    title.placeCentred (cx, y + 0.2f * h, 0.8f * w, 0.032f * s, fonts->get (26));

    const auto u = 0.04f * s;
    saveButton.setFloatBounds (x + 0.1f * w, y + 0.7f * h, 4.0f * u, u);
    cancelButton.setFloatBounds (x + w - 0.1f * w - 4.0f * u, y + 0.7f * h, 4.0f * u, u);

    nameField.setFloatBounds (cx - 0.4f * w, y + 0.5f * h - 0.075f * h, 0.8f * w, 0.15f * h);
    const auto nameFont = fonts->get (25).withHeight (0.55f * nameField.getFloatHeight());
    nameField.setFont (nameFont);
    nameField.applyFontToAllText (nameFont);

    // Why a save failed: between the field and the buttons.
    placeFailureMessage (cx, y + 0.6375f * h, 0.9f * w, 0.11f * h);
}
