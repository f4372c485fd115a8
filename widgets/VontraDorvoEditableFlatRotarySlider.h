#pragma once

#include "DorvoFlatRotarySliderEditablePopupValueLabel.h"
#include "EditablePopupLabelManager.h"
#include "VontraDorvoFlatRotarySlider.h"

/** A flat knob whose value can be typed: a double-click opens a text field
    inside the knob. Hovering and pressing show nothing extra, the knob already
    shows its value. */
class VontraDorvoEditableFlatRotarySlider : public VontraDorvoFlatRotarySlider,
                                            public EditablePopupLabelManager
{
public:
    VontraDorvoEditableFlatRotarySlider (const juce::String& name, int numberOfDecimals);

    void resized() override;
    void drawValueText (juce::Graphics&) override;

    /** The typing field always sits inside the knob, also when the value
        changes from elsewhere (host automation) while a number is typed. */
    void placePopupLabel() override;

    void sliderMouseEnter() override {}
    void sliderMouseDown() override {}

    DorvoFlatRotarySliderEditablePopupValueLabel valuePopup;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoEditableFlatRotarySlider)
};
