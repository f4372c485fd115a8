#pragma once

#include "FloatPrecisionLabel.h"

/** A static label: never editable and never takes a click, so clicks reach
    whatever lies underneath. */
class VontraLabel : public FloatPrecisionLabel
{
public:
    VontraLabel (const juce::String& name, const juce::String& text, juce::Justification textJustification);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraLabel)
};
