#pragma once

#include "FloatPrecision.h"

/** A plain component with fractional bounds: the base of sections, menus,
    pop-ups, meters, LEDs and tooltips. */
class FloatPrecisionComponent : public juce::Component,
                                public FloatPrecision
{
public:
    explicit FloatPrecisionComponent (const juce::String& name = {}) : juce::Component (name) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatPrecisionComponent)
};
