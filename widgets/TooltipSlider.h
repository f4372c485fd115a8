#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "TooltipConnection.h"

/** A toolkit slider with its own delayed tooltip: resting the mouse on it
    for a second shows the tooltip, leaving or pressing hides it. A right
    press never reaches the slider. */
template <typename SliderBase>
class TooltipSlider : public SliderBase,
                      public TooltipConnection
{
public:
    using SliderBase::SliderBase;

    void mouseEnter (const juce::MouseEvent& e) override
    {
        SliderBase::mouseEnter (e);
        startTooltipTimer();
    }

    void mouseExit (const juce::MouseEvent& e) override
    {
        SliderBase::mouseExit (e);
        stopTooltip();
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        stopTooltip();
        if (! e.mods.isRightButtonDown())
            SliderBase::mouseDown (e);
    }
};
