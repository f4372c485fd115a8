/*
 * Builds the MIDI-learn pop-up: a caption above CLEAR and CANCEL buttons, each handing off to the
 * owner's callbacks, and a click on the panel away from the buttons also counts as cancel.
 */
#include "VontraMidiLearnPopup.h"

VontraMidiLearnPopup::VontraMidiLearnPopup()
{
    label.setColour (juce::Label::textColourId, colours->get (9));
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (clearButton);
    addAndMakeVisible (label);
    cancelButton.onClick = [this] { onCancel(); };
    clearButton.onClick = [this] { onClear(); };
    // The base class's close button is hidden, so this pop-up is dismissed through CANCEL or a
    // click on the panel instead.
    quitButton.setVisible (false);
}

void VontraMidiLearnPopup::layoutContent()
{
    const auto w = getFloatWidth(), h = getFloatHeight();
    const auto cx = getFloatX() + 0.5f * w;
    label.placeCentred (cx, getFloatY() + 0.22f * h, w, 0.17f * h, fonts->get (14));
    clearButton.setFloatBounds (cx - 0.3f * h, getFloatY() + 0.425f * h, 0.6f * h, 0.15f * h);
    cancelButton.setFloatBounds (cx - 0.3f * h, getFloatY() + 0.675f * h, 0.6f * h, 0.15f * h);
}

void VontraMidiLearnPopup::mouseDown (const juce::MouseEvent&)
{
    onCancel();
}
