/*
 * Attaches the typing pop-up to the knob and keeps it placed inside the knob after each resize.
 * While the pop-up is visible, the drawn value text is suppressed.
 */
#include "VontraDorvoEditableFlatRotarySlider.h"

VontraDorvoEditableFlatRotarySlider::VontraDorvoEditableFlatRotarySlider (const juce::String& name, int numberOfDecimals)
    : VontraDorvoFlatRotarySlider (name, numberOfDecimals)
{
    attachPopupValueLabel (valuePopup);
    // Added as a hidden child, so it appears only when shown.
    addChildComponent (valuePopup);
}

void VontraDorvoEditableFlatRotarySlider::resized()
{
    VontraDorvoFlatRotarySlider::resized();
    placePopupLabel();
}

void VontraDorvoEditableFlatRotarySlider::placePopupLabel()
{
    const auto w = getFloatWidth(), h = getFloatHeight();
    // Example with a 100x100 knob: offset 15 across and 15.5 above the centre line, with a size of
    // 70x31.
    valuePopup.setFloatBounds (getFloatX() + 0.15f * w, getFloatCentreY() - 0.155f * h, 0.7f * w, 0.31f * h);
}

void VontraDorvoEditableFlatRotarySlider::drawValueText (juce::Graphics& g)
{
    // While typing, the field shows the value.
    if (valuePopup.isVisible())
        return;
    VontraDorvoFlatRotarySlider::drawValueText (g);
}
