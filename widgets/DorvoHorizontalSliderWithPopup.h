#pragma once

#include "EditablePopupLabelManager.h"
#include "VontraDorvoFlatHorizontalSlider.h"

/** The flat horizontal slider with a hover-style editable value pop-up,
    attached by the section that owns both. */
class DorvoHorizontalSliderWithPopup : public VontraDorvoFlatHorizontalSlider,
                                       public EditablePopupLabelManager
{
public:
    explicit DorvoHorizontalSliderWithPopup (const juce::String& name) : VontraDorvoFlatHorizontalSlider (name) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DorvoHorizontalSliderWithPopup)
};
