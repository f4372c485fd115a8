/*
 * Centres both labels vertically at 80 percent of the height across the full width, the edit label
 * one pixel higher, with no shadow margin.
 */
#include "DorvoFlatRotarySliderEditablePopupValueLabel.h"

void DorvoFlatRotarySliderEditablePopupValueLabel::resized()
{
    const auto labelHeight = 0.8f * getFloatHeight();
    const auto top = getFloatCentreY() - labelHeight / 2.0f;
    valueLabel.setFloatBounds (getFloatX(), top, getFloatWidth(), labelHeight);
    editLabel.setFloatBounds (getFloatX(), top - 1.0f, getFloatWidth(), labelHeight);
    for (auto* label : { &valueLabel, &editLabel })
        label->setFont (font.withHeight (labelHeight));
}
