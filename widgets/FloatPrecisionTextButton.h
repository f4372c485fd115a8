#pragma once

#include <functional>
#include "FloatPrecision.h"

/** A text button with fractional bounds. A right click never clicks or toggles it:
    the release runs onRightClick instead. */
class FloatPrecisionTextButton : public juce::TextButton,
             public FloatPrecision
{
public:
    FloatPrecisionTextButton() = default;
    explicit FloatPrecisionTextButton (const juce::String& buttonName) : juce::TextButton (buttonName) {}

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    std::function<void()> onRightClick = [] {};
    std::function<void()> onMouseExit = [] {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatPrecisionTextButton)
};
