#pragma once

#include "FloatPrecisionSlider.h"

/** A horizontal slider with fractional bounds and the toolkit's mouse routing. */
class FloatPrecisionHorizontalSlider : public FloatPrecisionSlider
{
public:
    explicit FloatPrecisionHorizontalSlider (const juce::String& name) : FloatPrecisionSlider (name, juce::Slider::LinearHorizontal) {}
};
