/*
 * Adds a leading "+" from 0.01 upwards; zero and negative values keep the base text.
 */
#include "VontraDorvoEditableGainRotarySlider.h"

juce::String VontraDorvoEditableGainRotarySlider::getValueText() const
{
    const auto text = VontraDorvoEditableFlatRotarySlider::getValueText();
    return getValue() >= (double) 0.01f ? "+" + text : text;
}
