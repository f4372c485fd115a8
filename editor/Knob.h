#pragma once

#include "EditablePopupLabelManager.h"
#include "VontraSharedPngRotarySlider.h"

/** An amp-panel knob drawn from a filmstrip, with a hover-style editable value pop-up. */
class Knob : public VontraSharedPngRotarySlider,
             public EditablePopupLabelManager
{
public:
    Knob (const juce::String& name, int numberOfFrames) : VontraSharedPngRotarySlider (name, numberOfFrames) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
