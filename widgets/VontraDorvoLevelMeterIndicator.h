/*
 * Paints two grey bars over the left and right ends of a level meter and lets every click pass
 * through to whatever lies beneath.
 */
#pragma once

#include "FloatPrecisionComponent.h"

/** Thin marks drawn over both ends of a level meter. */
class VontraDorvoLevelMeterIndicator : public FloatPrecisionComponent
{
public:
    VontraDorvoLevelMeterIndicator() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        const auto x = getFloatX(), y = getFloatY(), w = getFloatWidth(), h = getFloatHeight();
        g.setColour (juce::Colour (105, 105, 105));
        /* Each bar is 0.11 × height wide, so at a height of 20 both bars are 2.2 wide and the
           right one starts at x + w − 2.2. */
        g.fillRect (x, y, 0.11f * h, h);
        g.fillRect (x + w - 0.11f * h, y, 0.11f * h, h);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoLevelMeterIndicator)
};
