/*
 * Builds a chevron path on each resize and strokes it in the shared button-state colour when
 * painting; the tip points right for next and left for previous.
 */
#include "VontraDorvoPreviousNextButton.h"

#include "ButtonStateColour.h"

VontraDorvoPreviousNextButton::VontraDorvoPreviousNextButton (bool isNext)
    : next (isNext)
{
    chevron.preallocateSpace (20);
}

void VontraDorvoPreviousNextButton::resized()
{
    juce::Button::resized();

    const auto a = 0.55f * getFloatHeight();
    const auto b = 0.3f * a;
    const auto cx = getFloatCentreX(), cy = getFloatCentreY();
    // tipSide mirrors the shape: for next the tip sits b right of centre and both ends b left of
    // it. At height 40, a = 22 and b = 6.6.
    const auto tipSide = next ? 1.0f : -1.0f;

    // resized can run many times, so the old path is cleared first; without this, segments would
    // pile up.
    chevron.clear();
    chevron.startNewSubPath (cx - tipSide * b, cy - a / 2.0f);
    chevron.lineTo (cx + tipSide * b, cy);
    chevron.lineTo (cx - tipSide * b, cy + a / 2.0f);
}

void VontraDorvoPreviousNextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour (ButtonStateColour::of (*this, *colours, down, highlighted));
    // The stroke is 4.5 % of the height wide, with curved joints and rounded ends.
    g.strokePath (chevron, juce::PathStrokeType (0.045f * getFloatHeight(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
