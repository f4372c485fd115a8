/*
 * Joins juce::Label with FloatPrecision; the constructor sets the text justification once the
 * label has been built with its name and text.
 */
#pragma once

#include "FloatPrecision.h"

/** A label with fractional bounds. */
class FloatPrecisionLabel : public juce::Label,
                            public FloatPrecision
{
public:
    FloatPrecisionLabel (const juce::String& name, const juce::String& text, juce::Justification textJustification)
        : juce::Label (name, text)
    {
        setJustificationType (textJustification);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatPrecisionLabel)
};
