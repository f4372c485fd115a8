#pragma once

#include "FloatPrecisionSlider.h"

/** A vertical slider with fractional bounds and the toolkit's mouse routing. */
class FloatPrecisionVerticalSlider : public FloatPrecisionSlider
{
public:
    explicit FloatPrecisionVerticalSlider (const juce::String& name) : FloatPrecisionSlider (name, juce::Slider::LinearVertical) {}
};
