#pragma once

#include "FloatPrecision.h"

/** A list box with fractional bounds; its model is set after construction. */
class FloatPrecisionListBox : public juce::ListBox,
                              public FloatPrecision
{
public:
    FloatPrecisionListBox() : juce::ListBox ({}, nullptr) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatPrecisionListBox)
};
