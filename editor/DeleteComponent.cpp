#include "DeleteComponent.h"

DeleteComponent::DeleteComponent (PresetManagerComponent*) : PresetDialogWindow ("delete preset")
{
    deleteButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { cancel(); };
    deleteButton.setCustomColour (colours->get (162));
    title.setColour (juce::Label::textColourId, colours->get (151));

    addAndMakeVisible (title);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (failureMessage);
}

void DeleteComponent::layoutContent()
{
    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto cx = area.getCentreX();
    const auto s = editorFrameSide();

    title.placeCentred (cx, y + 0.3f * h, 0.8f * w, 0.032f * s, fonts->get (26));

    const auto u = 0.045f * s;
    const auto gap = (w - 8.0f * u) * 0.33f;
    deleteButton.setFloatBounds (x + gap, y + 0.65f * h, 4.0f * u, u);
    cancelButton.setFloatBounds (x + w - gap - 4.0f * u, y + 0.65f * h, 4.0f * u, u);

    // Why nothing was deleted: between the question and the buttons.
    placeFailureMessage (cx, y + 0.475f * h, 0.9f * w, 0.14f * h);
}
