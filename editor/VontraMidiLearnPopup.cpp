#include "VontraMidiLearnPopup.h"

VontraMidiLearnPopup::VontraMidiLearnPopup() : VontraPopupWindow ("midi learn popup")
{
    waitingLabel.setColour (juce::Label::textColourId, colours->get (9));

    addAndMakeVisible (cancelButton);
    addAndMakeVisible (clearButton);
    addAndMakeVisible (waitingLabel);

    cancelButton.onClick = [this] { onCancel(); };
    clearButton.onClick = [this] { onClear(); };

    quitButton.setVisible (false);
}

VontraMidiLearnPopup::~VontraMidiLearnPopup() = default;

void VontraMidiLearnPopup::layoutContent()
{
    const auto area = getLocalFloatBounds();
    const auto h = area.getHeight();
    const auto cx = area.getCentreX();
    const auto y0 = area.getY();

    waitingLabel.placeCentred (cx, y0 + 0.22f * h, area.getWidth(), 0.17f * h, fonts->get (14));

    const auto buttonWidth = 0.6f * h, buttonHeight = 0.15f * h;
    clearButton.setFloatBounds (cx - 0.5f * buttonWidth, y0 + 0.5f * h - 0.5f * buttonHeight, buttonWidth, buttonHeight);
    cancelButton.setFloatBounds (cx - 0.5f * buttonWidth, y0 + 0.75f * h - 0.5f * buttonHeight, buttonWidth, buttonHeight);
}

void VontraMidiLearnPopup::mouseDown (const juce::MouseEvent&)
{
    onCancel();
}
