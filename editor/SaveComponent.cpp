#include "SaveComponent.h"

SaveComponent::SaveComponent (PresetManagerComponent*)
{
    quitButton.setVisible (false);
    nameField.setInputRestrictions (35);
    nameField.setJustification (juce::Justification::centred);
    nameField.onTextChange = [this] { saveButton.setEnabled (nameField.getText().isNotEmpty()); };
    nameField.onReturnKey = [this]
    {
        if (nameField.getText().isNotEmpty())
            saveButton.triggerClick();
    };
    saveButton.onClick = [this] { finish (onConfirm); };
    cancelButton.onClick = [this] { finish (onCancel); };
    title.setColour (juce::Label::textColourId, colours->get (151));

    addAndMakeVisible (title);
    addAndMakeVisible (nameField);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (cancelButton);
}

void SaveComponent::finish (std::function<void()>& callback)
{
    callback();
    // Deleted once the button's click has returned.
    juce::MessageManager::callAsync ([dialog = SafePointer<SaveComponent> (this)] { delete dialog.getComponent(); });
}

void SaveComponent::layoutContent()
{
    const auto x = getFloatX(), y = getFloatY(), w = getFloatWidth(), h = getFloatHeight();
    const auto cx = x + 0.5f * w;
    title.placeCentred (cx, y + 0.2f * h, 0.8f * w, 0.12f * h, fonts->get (26));
    nameField.setFloatBounds (cx - 0.4f * w, y + 0.425f * h, 0.8f * w, 0.15f * h);
    const auto u = 0.16f * h;
    saveButton.setFloatBounds (x + 0.1f * w, y + 0.7f * h, 4.0f * u, u);
    cancelButton.setFloatBounds (x + 0.9f * w - 4.0f * u, y + 0.7f * h, 4.0f * u, u);
}
