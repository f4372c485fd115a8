#pragma once

#include <functional>
#include "FloatPrecision.h"

/** A JUCE button of the given kind with fractional bounds. A right click never
    clicks or toggles it: the release runs onRightClick instead. Made for
    juce::TextButton and juce::ToggleButton. */
template <typename JuceButton>
class FloatPrecisionButton : public JuceButton,
             public FloatPrecision
{
public:
    using JuceButton::JuceButton;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    std::function<void()> onRightClick = [] {};
    std::function<void()> onMouseExit = [] {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatPrecisionButton)
};

extern template class FloatPrecisionButton<juce::TextButton>;
extern template class FloatPrecisionButton<juce::ToggleButton>;
