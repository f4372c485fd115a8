/*
 * Sets up a centred, unindented text field in the shared palette's colours, masks typed characters
 * when isPassword is set, and caps typed input length through setInputRestrictions.
 */
#include "VontraTextEditor.h"

VontraTextEditor::VontraTextEditor (const juce::String& name, bool isPassword)
    : FloatPrecisionTextEditor (name)
{
    setIndents (0, 0);
    setJustification (juce::Justification::centred);

    if (isPassword)
        setPasswordCharacter (passwordCharacter);

    setInputRestrictions (maximumLength);

    setColour (juce::TextEditor::textColourId, colours->get (9));
    setColour (juce::TextEditor::highlightedTextColourId, colours->get (9));
    setColour (juce::TextEditor::backgroundColourId, colours->get (63));
    setColour (juce::TextEditor::highlightColourId, colours->get (64));
}
