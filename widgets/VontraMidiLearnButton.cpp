/*
 * Paints a fixed "MIDI LEARN" caption over a filled background, with both colours chosen by press
 * and hover state, and passes mouse exits to an owner callback.
 */
#include "VontraMidiLearnButton.h"

void VontraMidiLearnButton::resized()
{
    FloatPrecisionTextButton::resized();
    // The font height is cached here as half the height, so painting does no layout work; until
    // the first resize it stays 1.
    fontHeight = 0.5f * getFloatHeight();
}

void VontraMidiLearnButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto area = getLocalFloatBounds();
    g.setColour (colours->get (down ? 69 : highlighted ? 70 : 71));
    g.fillRect (area);

    g.setColour (colours->get (down ? 9 : highlighted ? 10 : 11));
    g.setFont (fonts->get (14).withHeight (fontHeight));
    g.drawText ("MIDI LEARN", area, juce::Justification::centred, true);
}

void VontraMidiLearnButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    // The callback is copied before it is called, and an empty std::function tests false, so
    // nothing is called then.
    if (auto callback = onMouseExitEvent)
        callback (e);
}
