#pragma once

#include "VontraDorvoEditableFlatRotarySlider.h"

/** The input and output gain knobs: positive gains carry a "+". */
class VontraDorvoEditableGainRotarySlider : public VontraDorvoEditableFlatRotarySlider
{
public:
    VontraDorvoEditableGainRotarySlider (const juce::String& name, int numberOfDecimals) : VontraDorvoEditableFlatRotarySlider (name, numberOfDecimals) {}

    juce::String getValueText() const override;
};
