#pragma once

#include "FloatPrecisionButton.h"

/** A toggle button with fractional bounds. A right click never clicks or toggles it:
    the release runs onRightClick instead. */
class FloatPrecisionToggleButton : public FloatPrecisionButton<juce::ToggleButton>
{
public:
    explicit FloatPrecisionToggleButton (const juce::String& buttonText) : FloatPrecisionButton (buttonText) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatPrecisionToggleButton)
};
