/*
 * Shows OFF only at exactly zero. Otherwise it shows rounded semitones, with positive values
 * prefixed: 2.6 gives "+3 st".
 */
#include "VontraDorvoEditableTransposeRotarySlider.h"

juce::String VontraDorvoEditableTransposeRotarySlider::getValueText() const
{
    const auto value = getValue();
    if (value == 0.0)
        return "OFF";

    const auto semitones = juce::String (juce::roundToInt (value)) + " st";
    return value > 0.0 ? "+" + semitones : semitones;
}
