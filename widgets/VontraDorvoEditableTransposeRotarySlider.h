#pragma once

#include "VontraDorvoEditableFlatRotarySlider.h"

/** The transpose knob: whole semitones with " st", "OFF" at 0. */
class VontraDorvoEditableTransposeRotarySlider : public VontraDorvoEditableFlatRotarySlider
{
public:
    VontraDorvoEditableTransposeRotarySlider (const juce::String& name, int numberOfDecimals) : VontraDorvoEditableFlatRotarySlider (name, numberOfDecimals) {}

    juce::String getValueText() const override;
};
