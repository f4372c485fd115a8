#pragma once

#include "FloatPrecisionSlider.h"

/** A knob with fractional bounds and the toolkit's mouse routing. */
class FloatPrecisionRotarySlider : public FloatPrecisionSlider
{
public:
    explicit FloatPrecisionRotarySlider (const juce::String& name) : FloatPrecisionSlider (name, juce::Slider::RotaryVerticalDrag) {}
};
