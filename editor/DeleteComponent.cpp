#include "DeleteComponent.h"

#include "EditorFrameSize.h"

DeleteComponent::DeleteComponent (PresetManagerComponent*)
{
    quitButton.setVisible (false);
    deleteButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { cancel(); };
    deleteButton.setCustomColour (colours->get (162));
    title.setColour (juce::Label::textColourId, colours->get (151));
    failureMessage.setColour (juce::Label::textColourId, colours->get (45));
    failureMessage.setMinimumHorizontalScale (1.0f);

    addAndMakeVisible (title);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (failureMessage);
}

void DeleteComponent::showFailure (const juce::String& reason)
{
    failureMessage.setText (reason, juce::dontSendNotification);
}

void DeleteComponent::confirm()
{
    const auto result = onConfirm();
    if (result.failed())
    {
        showFailure (result.getErrorMessage());
        return;
    }

    delete this;
}

void DeleteComponent::cancel()
{
    onCancel();
    delete this;
}

void DeleteComponent::layoutContent()
{
    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto cx = area.getCentreX();

    const auto frame = EditorFrameSize::of (getParentComponent());
    const auto s = frame.isEmpty() ? h : EditorFrameSize::smallerSide (frame);

    title.placeCentred (cx, y + 0.3f * h, 0.8f * w, 0.032f * s, fonts->get (26));

    const auto u = 0.045f * s;
    const auto gap = (w - 8.0f * u) * 0.33f;
    deleteButton.setFloatBounds (x + gap, y + 0.65f * h, 4.0f * u, u);
    cancelButton.setFloatBounds (x + w - gap - 4.0f * u, y + 0.65f * h, 4.0f * u, u);

    // Why nothing was deleted, between the question and the buttons, on up to two lines.
    const auto messageHeight = 0.2f * h;
    failureMessage.placeCentred (cx, y + 0.475f * h, 0.9f * w, messageHeight, fonts->get (25));
    failureMessage.setFont (fonts->get (25).withHeight (0.3f * messageHeight));
}
