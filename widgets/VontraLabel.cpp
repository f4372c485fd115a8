/*
 * Sets the requested justification, turns off editing for every trigger and stops the label from
 * taking mouse clicks.
 */
#include "VontraLabel.h"

VontraLabel::VontraLabel (const juce::String& name, const juce::String& text, juce::Justification textJustification)
    : FloatPrecisionLabel (name, text, juce::Justification::centredLeft)
{
    setJustificationType (textJustification);
    setEditable (false, false, false);
    setInterceptsMouseClicks (false, false);
}
