/*
 * Joins juce::ComboBox with FloatPrecision, so that a combo box can be placed through
 * setFloatBounds.
 */
#pragma once

#include "FloatPrecision.h"

/** A combo box with fractional bounds. */
class FloatPrecisionComboBox : public juce::ComboBox,
                               public FloatPrecision
{
public:
    explicit FloatPrecisionComboBox (const juce::String& name = {}) : juce::ComboBox (name) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatPrecisionComboBox)
};
