#include "DeleteComponent.h"

DeleteComponent::DeleteComponent (PresetManagerComponent*)
{
    quitButton.setVisible (false);
    deleteButton.onClick = [this] { finish (onConfirm); };
    cancelButton.onClick = [this] { finish (onCancel); };
    title.setColour (juce::Label::textColourId, colours->get (151));

    addAndMakeVisible (title);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (cancelButton);
}

void DeleteComponent::finish (std::function<void()>& callback)
{
    callback();
    // Deleted once the button's click has returned.
    juce::MessageManager::callAsync ([dialog = SafePointer<DeleteComponent> (this)] { delete dialog.getComponent(); });
}

void DeleteComponent::layoutContent()
{
    const auto x = getFloatX(), y = getFloatY(), w = getFloatWidth(), h = getFloatHeight();
    title.placeCentred (x + 0.5f * w, y + 0.3f * h, 0.8f * w, 0.12f * h, fonts->get (26));
    const auto u = 0.16f * h;
    const auto gap = (w - 8.0f * u) * 0.33f;
    deleteButton.setFloatBounds (x + gap, y + 0.65f * h, 4.0f * u, u);
    cancelButton.setFloatBounds (x + w - gap - 4.0f * u, y + 0.65f * h, 4.0f * u, u);
}
