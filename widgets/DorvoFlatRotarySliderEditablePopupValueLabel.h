#pragma once

#include "DorvoEditablePopupValueLabel.h"

/** The typing field of a flat knob: no box of its own, only its text over the knob. */
class DorvoFlatRotarySliderEditablePopupValueLabel : public DorvoEditablePopupValueLabel
{
public:
    void paint (juce::Graphics&) override {}
    void resized() override;
};
