/*
 * Shows OFF at -100 or below, otherwise the base knob's numeric text.
 */
#include "VontraDorvoEditableGateRotarySlider.h"

juce::String VontraDorvoEditableGateRotarySlider::getValueText() const
{
    return getValue() <= -100.0 ? juce::String ("OFF") : VontraDorvoEditableFlatRotarySlider::getValueText();
}
