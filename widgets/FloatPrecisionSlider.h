#pragma once

#include "FloatPrecision.h"
#include "MouseEventsManager.h"

/** A slider with fractional bounds and the toolkit's mouse routing: a right click
    never moves its value, it only reaches the right-button callbacks. The rotary,
    horizontal and vertical sliders differ only in their style. */
class FloatPrecisionSlider : public juce::Slider,
                             public FloatPrecision,
                             public MouseEventsManager
{
public:
    FloatPrecisionSlider (const juce::String& name, juce::Slider::SliderStyle style);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** Set when a double-click belongs to the value pop-up instead of the slider. */
    bool ignoreDefaultDoubleClick = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatPrecisionSlider)
};
