/*
 * Joins juce::TextEditor with FloatPrecision.
 */
#pragma once

#include "FloatPrecision.h"

/** A text editor with fractional bounds. */
class FloatPrecisionTextEditor : public juce::TextEditor,
                                 public FloatPrecision
{
public:
    /* A password character of 0 shows typed text as it is. */
    explicit FloatPrecisionTextEditor (const juce::String& name = {}) : juce::TextEditor (name, 0) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatPrecisionTextEditor)
};
