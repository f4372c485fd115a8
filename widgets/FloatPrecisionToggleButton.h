#pragma once

#include <functional>
#include "FloatPrecision.h"

/** A toggle button with fractional bounds. A right click never clicks or toggles it:
    the release runs onRightClick instead. */
class FloatPrecisionToggleButton : public juce::ToggleButton,
             public FloatPrecision
{
public:
    explicit FloatPrecisionToggleButton (const juce::String& buttonText) : juce::ToggleButton (buttonText) {}

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    std::function<void()> onRightClick = [] {};
    std::function<void()> onMouseExit = [] {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatPrecisionToggleButton)
};
