#pragma once

#include "FloatPrecisionToggleButton.h"

/** A toggle drawn by the look-and-feel unless a subclass draws it itself. */
class VontraBaseToggleButton : public FloatPrecisionToggleButton
{
public:
    explicit VontraBaseToggleButton (const juce::String& buttonText) : FloatPrecisionToggleButton (buttonText) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraBaseToggleButton)
};
