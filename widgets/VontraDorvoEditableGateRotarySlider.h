#pragma once

#include "VontraDorvoEditableFlatRotarySlider.h"

/** The gate threshold knob: "OFF" at -100 and below. */
class VontraDorvoEditableGateRotarySlider : public VontraDorvoEditableFlatRotarySlider
{
public:
    VontraDorvoEditableGateRotarySlider (const juce::String& name, int numberOfDecimals) : VontraDorvoEditableFlatRotarySlider (name, numberOfDecimals) {}

    juce::String getValueText() const override;
};
