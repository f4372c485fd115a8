#pragma once

#include "FloatPrecisionButton.h"

/** A text button with fractional bounds. A right click never clicks or toggles it:
    the release runs onRightClick instead. */
class FloatPrecisionTextButton : public FloatPrecisionButton<juce::TextButton>
{
public:
    FloatPrecisionTextButton() = default;
    explicit FloatPrecisionTextButton (const juce::String& buttonName) : FloatPrecisionButton (buttonName) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatPrecisionTextButton)
};
